#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include "autorun_window.h"
#include "launcher_page.h"

using launcher::LauncherConfig;

namespace {

// Waits in the event loop until the condition holds or the time is up.
bool becomes(const std::function<bool()>& condition, int withinMs) {
  QDeadlineTimer deadline(withinMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Stands for the desktop's default programs: records the files it is asked to open.
class DesktopRecorder : public QObject {
  Q_OBJECT

 public:
  DesktopRecorder() { QDesktopServices::setUrlHandler("file", this, "open"); }
  ~DesktopRecorder() override { QDesktopServices::unsetUrlHandler("file"); }

  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

// Stands for a web server that answers every request with a redirect to one address.
class RedirectingServer : public QWebEngineUrlSchemeHandler {
 public:
  explicit RedirectingServer(const QUrl& target) : target_(target) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->redirect(target_); }

 private:
  QUrl target_;
};

class AutorunWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cd_.isValid());
    ASSERT_TRUE(QDir().mkpath(cd_.filePath("html")));
    QFile page(cd_.filePath("html/menu.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>menu</body></html>");
  }

  std::unique_ptr<AutorunWindow> shownWith(const char* inf) {
    auto window = std::make_unique<AutorunWindow>(cd_.path());
    window->setUp(launcher::windowSetup(LauncherConfig::fromText(inf),
                                        QFile::encodeName(cd_.path()).toStdString()));
    window->showAsSetUp();
    return window;
  }

  void writePage(const QString& relative, const QByteArray& text) {
    QFile page(cd_.filePath(relative));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(text);
  }

  static QWebEnginePage* shownPage(const AutorunWindow& window) {
    return window.findChild<QWebEngineView*>()->page();
  }

  static QUrl shownAddress(const AutorunWindow& window) { return shownPage(window)->url(); }

  // The text of the document in the main frame, as the browser hands it over.
  static QString shownText(const AutorunWindow& window) {
    auto text = std::make_shared<std::optional<QString>>();
    shownPage(window)->toPlainText([text](const QString& shown) { *text = shown; });
    becomes([&] { return text->has_value(); }, 10000);
    return text->value_or(QString());
  }

  QTemporaryDir cd_;
};

TEST_F(AutorunWindowTest, TitleSizeAndPlacementFollowTheConfiguration) {
  auto window = shownWith("title=Test CD\nwidth=500\nheight=300\nleft=20\ntop=30\n");
  EXPECT_EQ(window->windowTitle(), "Test CD");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Test CD");
  EXPECT_EQ(window->size(), QSize(500, 300));
  EXPECT_EQ(window->pos(), QPoint(20, 30));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window->findChild<QSystemTrayIcon*>()->isVisible());
}

TEST_F(AutorunWindowTest, ASizeBeyondTheScreenIsCutToTheScreen) {
  auto window = shownWith("html=.\\html\\menu.htm\nwidth=30000\nheight=30000\n");
  EXPECT_EQ(window->size(), QGuiApplication::primaryScreen()->size());
  QUrl menu = QUrl::fromLocalFile(cd_.filePath("html/menu.htm"));
  EXPECT_TRUE(becomes([&] { return shownAddress(*window) == menu; }, 10000));
}

TEST_F(AutorunWindowTest, DefaultsGiveTheDefaultTitleAndClientSize) {
  auto window = shownWith("");
  EXPECT_EQ(window->windowTitle(), "Lumadisc 2");
  EXPECT_EQ(window->size(), QSize(355, 376));
}

TEST_F(AutorunWindowTest, IconOnlyFromAReadableAutorunIco) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(cd_.filePath("disc.ico")));
  ASSERT_TRUE(QDir().mkpath(cd_.filePath("bad")));
  QFile broken(cd_.filePath("bad/autorun.ico"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not an icon");
  broken.close();
  QApplication::setWindowIcon(QIcon());

  shownWith("icon=disc.ico\n");
  shownWith("icon=bad\\autorun.ico\n");
  EXPECT_TRUE(QApplication::windowIcon().isNull());
  ASSERT_TRUE(QFile::copy(cd_.filePath("disc.ico"), cd_.filePath("autorun.ico")));
  shownWith("icon= autorun.ico \n");
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(AutorunWindowTest, BorderModesChooseTheFrame) {
  auto fixed = shownWith("border=1\nwidth=400\nheight=200\nstaytop=true");
  EXPECT_EQ(fixed->minimumSize(), QSize(400, 200));
  EXPECT_EQ(fixed->maximumSize(), QSize(400, 200));
  EXPECT_FALSE(fixed->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(fixed->windowFlags() & Qt::WindowStaysOnTopHint);
  auto frameless = shownWith("border=2");
  EXPECT_TRUE(frameless->windowFlags() & Qt::FramelessWindowHint);
  auto fullScreen = shownWith("border=3\nleft=20\ntop=30");
  EXPECT_TRUE(fullScreen->isFullScreen());
  EXPECT_TRUE(fullScreen->windowFlags() & Qt::FramelessWindowHint);
  auto maximized = shownWith("border=0\nwinmax=true");
  EXPECT_TRUE(maximized->isMaximized());
}

TEST_F(AutorunWindowTest, TrayModeHasNoTaskbarButtonAndAMenuThatHidesShowsAndCloses) {
  auto window = shownWith("task=1\ntitle=Tray CD\n");
  auto* tray = window->findChild<QSystemTrayIcon*>();
  EXPECT_TRUE(tray->isVisible());
  EXPECT_EQ(tray->toolTip(), "Tray CD");
  EXPECT_EQ(window->windowType(), Qt::Tool);

  QList<QAction*> menu = tray->contextMenu()->actions();
  ASSERT_EQ(menu.size(), 4);
  EXPECT_EQ(menu[0]->text(), "Minimize");
  EXPECT_EQ(menu[1]->text(), "Show");
  EXPECT_TRUE(menu[2]->isSeparator());
  EXPECT_EQ(menu[3]->text(), "Close");

  menu[0]->trigger();
  EXPECT_FALSE(window->isVisible());
  menu[1]->trigger();
  EXPECT_TRUE(window->isVisible());

  QTimer::singleShot(0, menu[3], &QAction::trigger);
  // A guard that ends with the test, so it cannot end a later test's event loop.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(AutorunWindowTest, TrayClickTogglesWhatTheLastClickDidNotWhatTheMenuDid) {
  auto window = shownWith("task=1\n");
  auto* tray = window->findChild<QSystemTrayIcon*>();
  emit tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(window->isVisible());
  emit tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window->isVisible());

  tray->contextMenu()->actions()[0]->trigger();  // Minimize
  emit tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(window->isVisible());
  emit tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(AutorunWindowTest, HiddenModeHasNeitherTaskbarButtonNorTrayIcon) {
  auto window = shownWith("task=2\n");
  EXPECT_EQ(window->windowType(), Qt::Tool);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->findChild<QSystemTrayIcon*>()->isVisible());
}

TEST_F(AutorunWindowTest, ComingToFrontShowsAHiddenWindow) {
  auto window = shownWith("task=1\n");
  window->hide();
  window->comeToFront();
  EXPECT_TRUE(window->isVisible());
}

TEST_F(AutorunWindowTest, ShowsTheConfiguredPageOrTheErrorPageASecondLater) {
  auto withPage = shownWith("html=C:\\Disc\\html\\menu.htm\n");
  QUrl menu = QUrl::fromLocalFile(cd_.filePath("html/menu.htm"));
  EXPECT_TRUE(becomes([&] { return shownAddress(*withPage) == menu; }, 10000));

  QElapsedTimer sinceStart;
  sinceStart.start();
  auto missing = shownWith("html=C:\\Disc\\html\\missing.htm\n");
  QUrl errorPage = QUrl::fromLocalFile(cd_.path() + "/");
  ASSERT_TRUE(becomes([&] { return shownAddress(*missing) == errorPage; }, 10000));
  EXPECT_GE(sinceStart.elapsed(), 1000);
}

TEST_F(AutorunWindowTest, APageThatKeepsFailingStillGetsTheErrorPage) {
  QFile page(cd_.filePath("html/retry.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  // Retries come faster than the one-second delay, so a delay restarted at every failure would
  // never end, and faster than the error page loads on a busy machine: the error page must hold
  // the window all the same.
  page.write(
      "<html><body><script>setInterval(function(){location.href='missing.htm';}, 50);"
      "</script></body></html>");
  page.close();
  auto window = shownWith("html=.\\html\\retry.htm\n");
  QUrl errorPage = QUrl::fromLocalFile(cd_.path() + "/");
  ASSERT_TRUE(becomes(
      [&] { return shownAddress(*window) == errorPage && !shownPage(*window)->isLoading(); },
      10000));
  EXPECT_TRUE(shownText(*window).contains("Error Loading Page Content..."));

  // Its "Close" link keeps the error page's right to end the launcher.
  shownPage(*window)->runJavaScript("document.querySelector('a[href=\"macro:close\"]').click();");
  EXPECT_TRUE(becomes([&] { return !window->isVisible(); }, 10000));
}

TEST_F(AutorunWindowTest, AMacroSchemeWrittenInAnotherLetterCaseIsAnOrdinaryAddressThatFails) {
  writePage("html/readme.txt", "read me");
  DesktopRecorder desktop;
  for (const char* link : {"MACRO:close", "Macro:close", "MACRO:cdrompath\\html\\readme.txt"}) {
    SCOPED_TRACE(link);
    writePage("html/case.htm", QByteArray("<html><body><a id=\"link\" href=\"") + link +
                                   "\">link</a><script>setTimeout(function(){"
                                   "document.getElementById('link').click();}, 300);</script>"
                                   "</body></html>");
    auto window = shownWith("html=.\\html\\case.htm\n");
    QUrl errorPage = QUrl::fromLocalFile(cd_.path() + "/");
    EXPECT_TRUE(becomes([&] { return shownAddress(*window) == errorPage; }, 10000));
    EXPECT_TRUE(window->isVisible());
  }
  EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(AutorunWindowTest, ACdFileAskedForInANewWindowOpensInTheDesktopsProgram) {
  writePage("html/readme.txt", "read me");
  writePage("html/manual.zip", "PK");
  writePage("html/new.htm",
            "<html><body><a id=\"link\" href=\"readme.txt\" target=\"_blank\">readme</a>"
            "<script>setTimeout(function(){document.getElementById('link').click();}, 300);"
            "setTimeout(function(){window.open('manual.zip');}, 600);</script></body></html>");
  DesktopRecorder desktop;
  auto window = shownWith("html=.\\html\\new.htm\n");
  EXPECT_TRUE(becomes([&] { return desktop.opened.size() == 2; }, 10000));
  EXPECT_TRUE(desktop.opened.contains(QUrl::fromLocalFile(cd_.filePath("html/readme.txt"))));
  EXPECT_TRUE(desktop.opened.contains(QUrl::fromLocalFile(cd_.filePath("html/manual.zip"))));
}

TEST_F(AutorunWindowTest, AMacroAddressReachedByARedirectIsRefused) {
  writePage("html/readme.txt", "read me");
  writePage("html/web.htm",
            "<html><body><a id=\"link\" href=\"redirecting:/page\">web page</a>"
            "<script>setTimeout(function(){document.getElementById('link').click();}, 300);"
            "</script></body></html>");
  DesktopRecorder desktop;
  auto window = shownWith("html=.\\html\\web.htm\n");
  RedirectingServer server(QUrl("macro:cdrompath/html/readme.txt"));
  window->findChild<QWebEngineView*>()->page()->profile()->installUrlSchemeHandler("redirecting",
                                                                                   &server);
  QUrl errorPage = QUrl::fromLocalFile(cd_.path() + "/");
  EXPECT_TRUE(becomes([&] { return shownAddress(*window) == errorPage; }, 10000));
  EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
  // The browser refuses its sandbox as root, which is how CI runs.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  registerMacroScheme();
  QWebEngineUrlScheme redirecting("redirecting");
  redirecting.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(redirecting);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "autorun_window_test.moc"
