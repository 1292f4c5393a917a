#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <string>

#include "launcher_setup.h"

class LauncherPage;
class QMenu;
class QSystemTrayIcon;
class QWebEngineProfile;
class QWebEngineView;

// The launcher's one window: a browser filling a sunken panel, an optional tray icon, and the
// error page that follows a failure after one second.
class AutorunWindow : public QWidget {
  Q_OBJECT

 public:
  // The launcher folder as the file system's bytes.
  explicit AutorunWindow(const std::string& launcherFolder);

  void setUp(const launcher::WindowSetup& setup);
  // Shows the error page one second from now, or from the failure that already started the wait.
  void showErrorPageSoon();
  // Shows the window as set up, without taskbar button in tray and hidden mode.
  void showAsSetUp();
  void comeToFront();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  LauncherPage* createPage();
  void createTray();
  void applyTitle(const QString& title);
  void applyIcon(const std::optional<std::string>& iconPath);
  void applyFrame(const launcher::WindowSetup& setup);
  void applyPlacement(const launcher::WindowPlacement& placement);
  void showPage(const std::optional<std::string>& pagePath);
  void showErrorPage();
  void toggleFromTray();

  std::string launcherFolder_;
  QWebEngineProfile* profile_ = nullptr;
  QWebEngineView* view_ = nullptr;
  LauncherPage* page_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  QTimer errorPageTimer_;
  launcher::BorderMode border_ = launcher::BorderMode::Sizeable;
  bool scrollBars_ = false;
  bool maximized_ = false;
  bool hiddenMode_ = false;
  // Follows only the tray icon's clicks and the first showing, not the tray menu's commands.
  bool shownByTray_ = false;
};
