#include "app/splash.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/app_pictures.h"

namespace nivarel::app {

CSplashDlg::CSplashDlg()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setFixedSize(600, 315);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void CSplashDlg::paintEvent(QPaintEvent*) {
  QPainter(this).drawImage(rect(), SplashPicture());
}

void ShowSplash(int milliseconds) {
  CSplashDlg splash;
  splash.show();
  // Only paint and window-system events run meanwhile: no command can start under the splash.
  QEventLoop wait;
  QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  splash.close();
}

}  // namespace nivarel::app
