#pragma once

#include <QWidget>

namespace nivarel::app {

// The start-up picture: a frameless window over the screen's centre.
class CSplashDlg : public QWidget {
  Q_OBJECT

 public:
  CSplashDlg();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Shows the splash for `milliseconds` while the window system keeps painting it, then closes it.
void ShowSplash(int milliseconds);

}  // namespace nivarel::app
