#pragma once

#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

namespace nivarel::app {

// The main window's client area: the one view fills it, or scrolls in it where the area is smaller
// than the view's page; without a view it shows the background tile, with a grey "Nivarel" on
// each tile, repeated over the whole area.
class CMdiClient : public QWidget {
  Q_OBJECT

 public:
  explicit CMdiClient(QWidget* parent = nullptr);

  void SetBitmap(const QImage& tile);
  // Replaces the view (nullptr: none); the old view is closed and deleted.
  void SetView(QWidget* view);
  QWidget* view() const { return view_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage tile_;
  QPointer<QWidget> view_;
  QPointer<QScrollArea> scroller_;
};

}  // namespace nivarel::app
