#include "autorun_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>

#include "cd_path.h"
#include "error_page.h"
#include "launcher_page.h"
#include "macro_actions.h"

namespace {

constexpr QSize kDefaultClientSize(355, 376);
constexpr int kErrorPageDelayMs = 1000;
// An icon file is small; a larger one is not read.
constexpr qsizetype kMaxIconBytes = 1 << 20;

// CD files are mostly plain ASCII; text that is not UTF-8 was written on a Windows machine.
QString textFromCd(const std::string& text) {
  QByteArray bytes = QByteArray::fromStdString(text);
  QString decoded = QString::fromUtf8(bytes);
  return decoded.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : decoded;
}

}  // namespace

AutorunWindow::AutorunWindow(const std::string& launcherFolder) : launcherFolder_(launcherFolder) {
  setWindowTitle(QString::fromUtf8(launcher::kDefaultTitle));
  resize(kDefaultClientSize);

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  panel->setLineWidth(1);
  auto* windowLayout = new QVBoxLayout(this);
  windowLayout->setContentsMargins(0, 0, 0, 0);
  windowLayout->addWidget(panel);

  // Off the record: a launcher running from a CD leaves no browser data behind.
  profile_ = new QWebEngineProfile(this);
  prepareLauncherProfile(profile_);
  view_ = new QWebEngineView(panel);
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  // Nothing dropped from another program is a link of the CD page.
  view_->setAcceptDrops(false);
  page_ = createPage();
  view_->setPage(page_);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(view_);

  errorPageTimer_.setSingleShot(true);
  errorPageTimer_.setInterval(kErrorPageDelayMs);
  // A coarse timer may fire up to 5 % early.
  errorPageTimer_.setTimerType(Qt::PreciseTimer);
  connect(&errorPageTimer_, &QTimer::timeout, this, &AutorunWindow::showErrorPage);

  createTray();
}

LauncherPage* AutorunWindow::createPage() {
  auto* page = new LauncherPage(
      profile_, launcherFolder_,
      [this](const launcher::MacroCommand& command) {
        carryOutMacro(command, launcherFolder_, [this] { close(); });
      },
      view_);
  page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scrollBars_);
  page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  page->settings()->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
  // CD menus play their background sound without waiting for a click.
  page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

  connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) showErrorPageSoon();
  });
  // The browser's mark for a navigation it refused by itself, such as a redirect to a macro
  // address: a failure like any other.
  connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    if (url == QUrl("about:blank#blocked")) showErrorPageSoon();
  });
  return page;
}

void AutorunWindow::createTray() {
  tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveCDIcon), this);
  trayMenu_ = new QMenu(this);
  trayMenu_->addAction("Minimize", this, &QWidget::hide);
  trayMenu_->addAction("Show", this, &QWidget::show);
  trayMenu_->addSeparator();
  trayMenu_->addAction("Close", this, &QWidget::close);
  tray_->setContextMenu(trayMenu_);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) toggleFromTray();
  });
}

void AutorunWindow::setUp(const launcher::WindowSetup& setup) {
  if (setup.task == launcher::TaskMode::Tray) tray_->show();
  hiddenMode_ = setup.task == launcher::TaskMode::Hidden;
  applyTitle(textFromCd(setup.title));
  applyIcon(setup.iconPath);
  // As on Windows, a window is never set larger than the screen: the browser cannot draw a
  // page of tens of thousands of pixels each way and crashes.
  const QSize largest = QGuiApplication::primaryScreen()->size();
  if (setup.clientWidth) resize(std::min(*setup.clientWidth, largest.width()), height());
  if (setup.clientHeight) resize(width(), std::min(*setup.clientHeight, largest.height()));
  scrollBars_ = setup.scrollBars;
  page_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scrollBars_);
  applyFrame(setup);
  if (setup.border != launcher::BorderMode::FullScreen) applyPlacement(setup.placement);
  showPage(setup.pagePath);
}

void AutorunWindow::applyTitle(const QString& title) {
  setWindowTitle(title);
  QGuiApplication::setApplicationDisplayName(title);
  tray_->setToolTip(title);
}

void AutorunWindow::applyIcon(const std::optional<std::string>& iconPath) {
  if (!iconPath) return;
  const auto bytes = launcher::readCdFile(launcher::pathOnDisk(*iconPath), kMaxIconBytes);
  QPixmap icon;
  if (bytes && icon.loadFromData(*bytes)) QApplication::setWindowIcon(QIcon(icon));
}

void AutorunWindow::applyFrame(const launcher::WindowSetup& setup) {
  border_ = setup.border;
  maximized_ = setup.maximized;
  Qt::WindowFlags flags = Qt::Window;
  switch (setup.border) {
    case launcher::BorderMode::Sizeable:
      break;
    case launcher::BorderMode::FixedSingle:
      flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
      setFixedSize(size());
      break;
    case launcher::BorderMode::Frameless:
    case launcher::BorderMode::FullScreen:
      flags |= Qt::FramelessWindowHint;
      break;
  }
  if (setup.stayOnTop) flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);
}

void AutorunWindow::applyPlacement(const launcher::WindowPlacement& placement) {
  switch (placement.kind) {
    case launcher::WindowPlacement::Kind::ChosenBySystem:
      break;
    case launcher::WindowPlacement::Kind::Centered: {
      QRect screen = QGuiApplication::primaryScreen()->geometry();
      move(screen.x() + (screen.width() - width()) / 2,
           screen.y() + (screen.height() - height()) / 2);
      break;
    }
    case launcher::WindowPlacement::Kind::At:
      move(placement.left, placement.top);
      break;
  }
}

void AutorunWindow::showPage(const std::optional<std::string>& pagePath) {
  const std::string path = pagePath ? launcher::pathOnDisk(*pagePath) : std::string();
  if (launcher::isRegularFile(path)) {
    view_->load(launcher::fileUrl(path));
  } else {
    showErrorPageSoon();
  }
}

void AutorunWindow::showErrorPageSoon() {
  // Counted from the first failure: a page that keeps failing must not put the error page off.
  if (!errorPageTimer_.isActive()) errorPageTimer_.start();
}

void AutorunWindow::showErrorPage() {
  // A fresh page, because the failing one may keep navigating (a script, a refresh) and each of
  // its navigations would cancel the error page's load. Its scripts go with it.
  LauncherPage* failing = page_;
  failing->disconnect(this);
  page_ = createPage();
  view_->setPage(page_);
  failing->deleteLater();
  // The launcher folder as the page's address lets its "Close" link through.
  page_->setHtml(QString::fromUtf8(launcher::errorPageHtml()),
                 launcher::fileUrl(launcherFolder_ + "/"));
}

void AutorunWindow::showAsSetUp() {
  if (hiddenMode_ || tray_->isVisible()) setWindowFlag(Qt::Tool);
  if (border_ == launcher::BorderMode::FullScreen) {
    showFullScreen();
    raise();
    activateWindow();
  } else if (maximized_) {
    showMaximized();
  } else {
    show();
  }
  shownByTray_ = true;
}

void AutorunWindow::toggleFromTray() {
  shownByTray_ = !shownByTray_;
  setVisible(shownByTray_);
}

void AutorunWindow::comeToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void AutorunWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  QApplication::quit();
}
