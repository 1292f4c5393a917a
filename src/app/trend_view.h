#pragma once

#include <QImage>
#include <QWidget>

#include "app/qt_canvas.h"
#include "app/view_printing.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "views/trend_page.h"

namespace nivarel::app {

// The trend view: SpO2 and pulse-rate curves of the recording on display, one page at a time.
// The main window creates it in Trend mode and relays its page indicator and commands.
class COximTrendView : public QWidget {
  Q_OBJECT

 public:
  COximTrendView(RecordingStore& store, const Settings& settings, QWidget* parent = nullptr);

  // Commands the main window routes to the active view.
  void OnPageUp();
  void OnPageDown();
  void OnRollStep();
  void OnFilePrint(PrintMode mode = PrintMode::kWithDialog);
  void OnFilePrintPreview();
  // Prints the current page on a printer that is already set up.
  bool PrintTo(QPrinter& printer);

  // The smallest size the page is laid out for; a smaller window scrolls it.
  QSize minimumSizeHint() const override;

  int pageCount() const { return model_.pageCount(); }
  int rollStep() const { return model_.rollStep(); }
  const views::TrendCursor& cursor() const { return model_.cursor(); }
  const views::TrendLayout& layout() const { return model_.layout(); }

 signals:
  // The page shown (0-based) and the number of pages, for the "Page:" indicator.
  void pageInfo(int page, int pageCount);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void PageTurned();
  void UpdateReadout();
  PagePainter PaperPainter();

  views::TrendViewModel model_;
  const Settings& settings_;
  QtFontBook fonts_;
  QImage backBuffer_;
  bool shown_ = false;
};

}  // namespace nivarel::app
