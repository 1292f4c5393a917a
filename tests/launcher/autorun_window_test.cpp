/*
 * Drives an AutorunWindow in an offscreen Qt WebEngine browser and checks how launcher
 * configuration text sets its title, size, frame, icon, tray behaviour and shown page, and which
 * links, scripts, refreshes and redirects in disc pages reach the desktop. The fixture writes
 * pages into a temporary directory that stands for the disc, builds each window from configuration
 * text through windowSetup and showAsSetUp, and polls the event loop with becomes until the
 * browser's asynchronous state settles. DesktopRecorder takes over the desktop's URL handlers so
 * that opened addresses can be counted. Two scheme handlers stand in for a redirecting server and
 * a disc that never answers. main registers the macro, redirecting and slow schemes before the
 * QApplication is built, as Qt WebEngine requires.
 */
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
#include <QTest>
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
  // The deadline counts from this moment and runs for withinMs milliseconds.
  QDeadlineTimer deadline(withinMs);
  // The condition is checked before the deadline, so a condition that already holds returns true
  // even when withinMs is zero.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    // Each pass handles pending events for at most 20 ms, which lets browser callbacks and signals
    // arrive between checks.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Stands for the desktop's default programs: records the addresses it is asked to open.
class DesktopRecorder : public QObject {
  Q_OBJECT

 public:
  // Each listed scheme is routed to the slot named "open", so QDesktopServices::openUrl records
  // the address instead of starting a real program.
  DesktopRecorder() {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~DesktopRecorder() override {
    // Unsetting the handlers ties the routing to this object's lifetime, so a later test never
    // reaches a destroyed recorder.
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  // Compares against the URL that QUrl::fromLocalFile builds, so a path written any other way does
  // not match.
  bool openedFile(const QString& path) const { return opened.contains(QUrl::fromLocalFile(path)); }

  // Only these schemes are intercepted; an address with any other scheme would still go to the
  // real desktop.
  static constexpr const char* kSchemes[] = {"file", "http", "https", "mailto"};
  // Every address in the order it was opened, repeats kept, so tests can check that each page
  // asked exactly once.
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

// Stands for a web server that answers every request with a redirect to one address.
class RedirectingServer : public QWebEngineUrlSchemeHandler {
 public:
  explicit RedirectingServer(const QUrl& target) : target_(target) {}
  // Every request, whatever its path, becomes a redirect to target_, so the browser itself reaches
  // the target rather than the page.
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->redirect(target_); }

 private:
  QUrl target_;
};

// Stands for a slow disc: a request that is never answered keeps the page loading.
class NeverAnswers : public QWebEngineUrlSchemeHandler {
 public:
  // The job is neither answered nor failed, so the request stays open and the page never finishes
  // loading.
  void requestStarted(QWebEngineUrlRequestJob*) override {}
};

// Each test gets a fresh cd_ directory that already holds html/menu.htm.
class AutorunWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // An assertion failing in SetUp stops the test before its body runs.
    ASSERT_TRUE(cd_.isValid());
    ASSERT_TRUE(QDir().mkpath(cd_.filePath("html")));
    QFile page(cd_.filePath("html/menu.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>menu</body></html>");
  }

  std::unique_ptr<AutorunWindow> shownWith(const char* inf) {
    // The disc path is passed as the platform's encoded file-name bytes, the same bytes given to
    // windowSetup below.
    auto window = std::make_unique<AutorunWindow>(QFile::encodeName(cd_.path()).toStdString());
    window->setUp(launcher::windowSetup(LauncherConfig::fromText(inf),
                                        QFile::encodeName(cd_.path()).toStdString()));
    // A caller that drops the returned pointer destroys the window at once. Only effects outside
    // the window, such as the application icon, survive that.
    window->showAsSetUp();
    return window;
  }

  void writePage(const QString& relative, const QByteArray& text) {
    QFile page(cd_.filePath(relative));
    // A failed assertion here returns only from this helper, and the test goes on.
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(text);
  }

  static QWebEnginePage* shownPage(const AutorunWindow& window) {
    // Takes the first QWebEngineView found among the window's descendants.
    return window.findChild<QWebEngineView*>()->page();
  }

  static QUrl shownAddress(const AutorunWindow& window) { return shownPage(window)->url(); }

  // Clicks an element of the page as a user does: the mouse pressed and released over it.
  static void clickElement(const AutorunWindow& window, const QString& id) {
    // Shared so that the callback, which can run after a timed-out wait has returned, still writes
    // into live memory.
    auto center = std::make_shared<std::optional<QPoint>>();
    // The script returns the element's centre in viewport coordinates. A missing id gives an empty
    // list, center stays empty and the wait below fails with the id in its message.
    shownPage(window)->runJavaScript("(function(){var e=document.getElementById('" + id +
                                         "'); if (!e) return []; var r=e.getBoundingClientRect();"
                                         "return [r.left + r.width / 2, r.top + r.height / 2];})()",
                                     [center](const QVariant& point) {
                                       const QVariantList xy = point.toList();
                                       // For example, an element 100 wide and 20 high at left 10
                                       // and top 40 gives [60, 50].
                                       if (xy.size() == 2)
                                         *center = QPoint(xy[0].toInt(), xy[1].toInt());
                                     });
    ASSERT_TRUE(becomes([&] { return center->has_value(); }, 10000)) << id.toStdString();
    // The mouse goes to the view's focus proxy, the widget that takes input for the rendered page,
    // so the page sees a user's click rather than a script's.
    QWidget* surface = window.findChild<QWebEngineView*>()->focusProxy();
    QTest::mouseClick(surface, Qt::LeftButton, {}, **center);
  }

  static bool loaded(const AutorunWindow& window, const QUrl& address) {
    // The address alone can match while the page is still loading, so both conditions must hold
    // together.
    return becomes(
        [&] { return shownAddress(window) == address && !shownPage(window)->isLoading(); }, 10000);
  }

  QUrl cdFile(const QString& relative) const { return QUrl::fromLocalFile(cd_.filePath(relative)); }

  // The text of the document in the main frame, as the browser hands it over.
  static QString shownText(const AutorunWindow& window) {
    // Shared for the same reason as in clickElement: the callback may outlive a timed-out wait.
    auto text = std::make_shared<std::optional<QString>>();
    shownPage(window)->toPlainText([text](const QString& shown) { *text = shown; });
    // The result of the wait is ignored; on timeout an empty string comes back and the caller's
    // check fails instead.
    becomes([&] { return text->has_value(); }, 10000);
    return text->value_or(QString());
  }

  // Removed with all its contents when the fixture ends.
  QTemporaryDir cd_;
};

TEST_F(AutorunWindowTest, TitleSizeAndPlacementFollowTheConfiguration) {
  auto window = shownWith("title=Test CD\nwidth=500\nheight=300\nleft=20\ntop=30\n");
  EXPECT_EQ(window->windowTitle(), "Test CD");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Test CD");
  EXPECT_EQ(window->size(), QSize(500, 300));
  EXPECT_EQ(window->pos(), QPoint(20, 30));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  // Without a task setting, the tray icon exists but stays hidden.
  EXPECT_FALSE(window->findChild<QSystemTrayIcon*>()->isVisible());
}

TEST_F(AutorunWindowTest, ASizeBeyondTheScreenIsCutToTheScreen) {
  // A size far beyond the screen is cut to the primary screen. A relative Windows-style path still
  // resolves under the disc directory.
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
  // Clears any icon left by an earlier test, which would otherwise satisfy the checks below.
  QApplication::setWindowIcon(QIcon());

  // A readable icon under another name and an unreadable autorun.ico both leave the application
  // icon unset.
  shownWith("icon=disc.ico\n");
  shownWith("icon=bad\\autorun.ico\n");
  EXPECT_TRUE(QApplication::windowIcon().isNull());
  ASSERT_TRUE(QFile::copy(cd_.filePath("disc.ico"), cd_.filePath("autorun.ico")));
  // The spaces around the name do not stop the copied autorun.ico from being used.
  shownWith("icon= autorun.ico \n");
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(AutorunWindowTest, BorderModesChooseTheFrame) {
  // border=1 fixes the size by making the minimum and maximum equal and dropping the maximize
  // button; staytop adds the stay-on-top hint.
  auto fixed = shownWith("border=1\nwidth=400\nheight=200\nstaytop=true");
  EXPECT_EQ(fixed->minimumSize(), QSize(400, 200));
  EXPECT_EQ(fixed->maximumSize(), QSize(400, 200));
  EXPECT_FALSE(fixed->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(fixed->windowFlags() & Qt::WindowStaysOnTopHint);
  auto frameless = shownWith("border=2");
  EXPECT_TRUE(frameless->windowFlags() & Qt::FramelessWindowHint);
  // border=3 goes full screen without a frame, even though left and top are given.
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

  // The menu's order is fixed: the indexes below depend on it.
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

  // The queued trigger fires only once exec below is running, so Close is what ends that loop.
  QTimer::singleShot(0, menu[3], &QAction::trigger);
  // A guard that ends with the test, so it cannot end a later test's event loop.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(5000);
  // exec returns the code passed to exit: 0 means Close ended the loop, and 1 means the guard
  // fired after 5 s.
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

  // Minimize hides the window, yet the next click hides rather than shows, because the last click
  // showed it. Only the click after that shows it again.
  tray->contextMenu()->actions()[0]->trigger();  // Minimize
  emit tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(window->isVisible());
  emit tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(AutorunWindowTest, HiddenModeHasNeitherTaskbarButtonNorTrayIcon) {
  // task=2 still makes the window a tool window, but it never shows the tray icon.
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
  // A Windows path on another drive still resolves to html/menu.htm inside the disc directory.
  auto withPage = shownWith("html=C:\\Disc\\html\\menu.htm\n");
  QUrl menu = QUrl::fromLocalFile(cd_.filePath("html/menu.htm"));
  EXPECT_TRUE(becomes([&] { return shownAddress(*withPage) == menu; }, 10000));

  // Started before the window is built, so the elapsed time covers the whole delay before the
  // error page appears.
  QElapsedTimer sinceStart;
  sinceStart.start();
  auto missing = shownWith("html=C:\\Disc\\html\\missing.htm\n");
  // The error page's address is the disc directory itself, with a trailing slash.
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
  // Closing flushes the page to disc before the window reads it.
  page.close();
  auto window = shownWith("html=.\\html\\retry.htm\n");
  QUrl errorPage = QUrl::fromLocalFile(cd_.path() + "/");
  ASSERT_TRUE(becomes(
      [&] { return shownAddress(*window) == errorPage && !shownPage(*window)->isLoading(); },
      10000));
  // The text is taken only once the error page has finished loading, so it is the error page's own
  // text.
  EXPECT_TRUE(shownText(*window).contains("Error Loading Page Content..."));

  // Its "Close" link keeps the error page's right to end the launcher.
  shownPage(*window)->runJavaScript("document.querySelector('a[href=\"macro:close\"]').click();");
  // The close macro hides the window.
  EXPECT_TRUE(becomes([&] { return !window->isVisible(); }, 10000));
}

TEST_F(AutorunWindowTest, AMacroSchemeWrittenInAnotherLetterCaseIsAnOrdinaryAddressThatFails) {
  writePage("html/readme.txt", "read me");
  DesktopRecorder desktop;
  // The third spelling would open readme.txt if it were taken as a macro; the first two would
  // close the window.
  for (const char* link : {"MACRO:close", "Macro:close", "MACRO:cdrompath\\html\\readme.txt"}) {
    SCOPED_TRACE(link);
    writePage("html/case.htm", QByteArray("<html><body><a id=\"link\" href=\"") + link +
                                   "\">link</a><script>setTimeout(function(){"
                                   "document.getElementById('link').click();}, 300);</script>"
                                   "</body></html>");
    // Each pass's window is destroyed at the end of the loop body, before the next page is
    // written.
    auto window = shownWith("html=.\\html\\case.htm\n");
    QUrl errorPage = QUrl::fromLocalFile(cd_.path() + "/");
    EXPECT_TRUE(becomes([&] { return shownAddress(*window) == errorPage; }, 10000));
    // Still visible, so neither close spelling ran as a macro.
    EXPECT_TRUE(window->isVisible());
  }
  EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(AutorunWindowTest, ACdFileTheUserAsksForInANewWindowOpensInTheDesktopsProgram) {
  writePage("html/readme.txt", "read me");
  writePage("html/manual.zip", "PK");
  writePage("html/new.htm",
            "<html><body><a id=\"readme\" href=\"readme.txt\" target=\"_blank\">readme</a><br>"
            "<button id=\"manual\" onclick=\"window.open('manual.zip')\">manual</button>"
            "</body></html>");
  DesktopRecorder desktop;
  auto window = shownWith("html=.\\html\\new.htm\n");
  // Waits for the page to load, since clicking earlier could find no element.
  ASSERT_TRUE(loaded(*window, cdFile("html/new.htm")));
  clickElement(*window, "readme");
  clickElement(*window, "manual");
  // Both arrive, in either order; only their presence is checked below.
  EXPECT_TRUE(becomes([&] { return desktop.opened.size() == 2; }, 10000));
  EXPECT_TRUE(desktop.openedFile(cd_.filePath("html/readme.txt")));
  EXPECT_TRUE(desktop.openedFile(cd_.filePath("html/manual.zip")));
}

// A page cannot open windows by itself, and a page from elsewhere not even on a click: a flood
// of web pages and mail windows never reaches the desktop.
TEST_F(AutorunWindowTest, NewWindowsReachTheDesktopOnlyFromTheUsersClickOnACdPage) {
  // A second temporary directory, so this page lies outside the disc.
  QTemporaryDir web;
  QFile outside(web.filePath("outside.htm"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write(
      "<html><body><a id=\"web\" href=\"https://example.com/x\" target=\"_blank\">web</a>"
      "<script>for (var i = 0; i < 40; ++i) window.open('https://example.com/' + i);"
      "window.open('mailto:someone@example.com');</script></body></html>");
  outside.close();
  writePage("html/readme.txt", "read me");
  // The disc page opens windows by script on load and after 100 ms. None of them may reach the
  // desktop.
  writePage("html/pop.htm",
            "<html><body><a id=\"away\" href=\"" +
                QUrl::fromLocalFile(outside.fileName()).toEncoded() +
                "\">away</a><a id=\"done\" href=\"readme.txt\" target=\"_blank\">done</a>"
                "<script>window.open('readme.txt'); window.open('https://example.com/cd');"
                "setTimeout(function(){window.open('mailto:someone@example.com');}, 100);"
                "</script></body></html>");
  DesktopRecorder desktop;
  auto window = shownWith("html=.\\html\\pop.htm\n");
  ASSERT_TRUE(loaded(*window, cdFile("html/pop.htm")));
  // The user's click comes after the page's own attempts: only it is carried out.
  QTest::qWait(300);
  clickElement(*window, "done");
  ASSERT_TRUE(becomes([&] { return !desktop.opened.isEmpty(); }, 10000));
  // Exactly one address: the click's, with none of the script's attempts.
  EXPECT_EQ(desktop.opened, QList<QUrl>{cdFile("html/readme.txt")});

  // Cleared so that only what follows is counted.
  desktop.opened.clear();
  clickElement(*window, "away");
  ASSERT_TRUE(loaded(*window, QUrl::fromLocalFile(outside.fileName())));
  clickElement(*window, "web");
  // A fixed wait, because success here means that nothing happens.
  QTest::qWait(1000);
  EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.size();
}

// A click on a CD link while a picture is still coming from a slow disc runs at once.
TEST_F(AutorunWindowTest, ACdPageStillLoadingRunsItsMacros) {
  writePage("html/one.txt", "x");
  writePage("html/slow.htm",
            "<html><body><img src=\"slow:/picture\"><a id=\"link\" "
            "href=\"macro:cdrompath\\html\\one.txt\">one</a><script>setTimeout(function(){"
            "document.getElementById('link').click();}, 300);</script></body></html>");
  DesktopRecorder desktop;
  // Declared before the window so that it is destroyed after it: the profile must not use a
  // handler that is gone.
  NeverAnswers slowDisc;
  auto window = std::make_unique<AutorunWindow>(QFile::encodeName(cd_.path()).toStdString());
  // Installed before setUp and showAsSetUp, so that the very first load of the page already meets
  // the slow scheme.
  shownPage(*window)->profile()->installUrlSchemeHandler("slow", &slowDisc);
  window->setUp(launcher::windowSetup(LauncherConfig::fromText("html=.\\html\\slow.htm\n"),
                                      QFile::encodeName(cd_.path()).toStdString()));
  window->showAsSetUp();
  EXPECT_TRUE(becomes([&] { return desktop.openedFile(cd_.filePath("html/one.txt")); }, 10000));
  // The macro ran while the picture's request was still open.
  EXPECT_TRUE(shownPage(*window)->isLoading());
  EXPECT_EQ(shownAddress(*window), cdFile("html/slow.htm"));
}

// The browser lowercases a refresh's address, and a navigation cancels a pending refresh: each
// page asks once.
TEST_F(AutorunWindowTest, TheMacrosOfACdPagesOnloadHandlerAndRefreshRun) {
  writePage("html/two.txt", "x");
  writePage("html/three.txt", "x");
  writePage("html/onload.htm",
            "<html><body onload=\"location.href='macro:cdrompath/html/two.txt'\">onload</body>"
            "</html>");
  writePage("html/refresh.htm",
            "<html><head><meta http-equiv=\"refresh\" content=\"1;url=macro:cdrompath/html/"
            "three.txt\"></head><body>refresh</body></html>");
  DesktopRecorder desktop;
  auto onload = shownWith("html=.\\html\\onload.htm\n");
  EXPECT_TRUE(becomes([&] { return desktop.openedFile(cd_.filePath("html/two.txt")); }, 10000));
  // The refresh fires one second after this page loads.
  auto refresh = shownWith("html=.\\html\\refresh.htm\n");
  EXPECT_TRUE(becomes([&] { return desktop.openedFile(cd_.filePath("html/three.txt")); }, 10000));
  EXPECT_EQ(desktop.opened.size(), 2);
}

// How a script asked for an address cannot be seen, and the browser writes every scheme in
// small letters: a page whose text spells the scheme otherwise gets no macro from its scripts.
// The click on "done", a link whose spelling is seen, comes after.
TEST_F(AutorunWindowTest, AMacroAScriptWritesInAnotherLetterCaseIsRefused) {
  writePage("html/readme.txt", "read me");
  writePage("html/done.txt", "done");
  // Each entry writes the macro scheme in another letter case, by a different way of navigating.
  const char* asking[] = {
      "location.href='MACRO:cdrompath/html/readme.txt';",
      "location.assign('Macro:cdrompath/html/readme.txt');",
      "window.location='mAcRo:cdrompath/html/readme.txt';",
  };
  DesktopRecorder desktop;
  for (const char* script : asking) {
    SCOPED_TRACE(script);
    // Cleared so that each spelling is judged on its own addresses.
    desktop.opened.clear();
    writePage("html/case.htm",
              QByteArray("<html><body>"
                         "<a id=\"done\" href=\"macro:cdrompath/html/done.txt\">done</a><script>"
                         "setTimeout(function(){") +
                  script +
                  "}, 300); setTimeout(function(){document.getElementById('done').click();}, "
                  "1000);</script></body></html>");
    auto window = shownWith("html=.\\html\\case.htm\n");
    // The done link is clicked at 1000 ms, so by then the script's attempt at 300 ms has already
    // had its chance.
    ASSERT_TRUE(becomes([&] { return desktop.openedFile(cd_.filePath("html/done.txt")); }, 10000));
    EXPECT_FALSE(desktop.openedFile(cd_.filePath("html/readme.txt")));
  }
}

// An SVG link writes its address in xlink:href, and is judged as written too (the click can be
// cancelled, as a user's is).
TEST_F(AutorunWindowTest, AnSvgLinkInAnotherLetterCaseRunsNoMacro) {
  writePage("html/readme.txt", "read me");
  writePage("html/svg.htm",
            "<html><body><svg><a id=\"svg\" xlink:href=\"MACRO:cdrompath/html/readme.txt\">"
            "<text y=\"20\">svg</text></a></svg><script>setTimeout(function(){"
            "document.getElementById('svg').dispatchEvent(new MouseEvent('click', "
            "{bubbles: true, cancelable: true}));}, 300);</script></body></html>");
  DesktopRecorder desktop;
  auto window = shownWith("html=.\\html\\svg.htm\n");
  // The address fails as an ordinary one; the browser's own follow-up of the link may cut that
  // short, so the error page is not waited for beyond a few seconds. The macro never runs.
  becomes([&] { return shownAddress(*window) == QUrl::fromLocalFile(cd_.path() + "/"); }, 5000);
  // Holds whether or not the error page was reached in time.
  EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(AutorunWindowTest, AMacroAScriptWritesInSmallLettersRuns) {
  writePage("html/readme.txt", "read me");
  writePage("html/svg.txt", "svg");
  writePage("html/small.htm",
            "<html><body><svg><a id=\"svg\" xlink:href=\"macro:cdrompath/html/svg.txt\">"
            "<text y=\"20\">svg</text></a></svg><script>setTimeout(function(){"
            "location.href='macro:cdrompath/html/readme.txt';}, 300);"
            "setTimeout(function(){document.getElementById('svg').dispatchEvent("
            "new MouseEvent('click', {bubbles: true}));}, 800);</script></body></html>");
  DesktopRecorder desktop;
  auto window = shownWith("html=.\\html\\small.htm\n");
  // Both the small-letter script navigation and the SVG link's click run their macros.
  EXPECT_TRUE(becomes([&] { return desktop.opened.size() == 2; }, 10000));
  EXPECT_TRUE(desktop.openedFile(cd_.filePath("html/readme.txt")));
  EXPECT_TRUE(desktop.openedFile(cd_.filePath("html/svg.txt")));
  // A click a script made cannot be cancelled, so the browser follows the link too: still once.
  QTest::qWait(1000);
  EXPECT_EQ(desktop.opened.size(), 2) << QUrl::toStringList(desktop.opened).join(" ").toStdString();
}

TEST_F(AutorunWindowTest, AMacroAddressReachedByARedirectIsRefused) {
  writePage("html/readme.txt", "read me");
  writePage("html/web.htm",
            "<html><body><a id=\"link\" href=\"redirecting:/page\">web page</a>"
            "<script>setTimeout(function(){document.getElementById('link').click();}, 300);"
            "</script></body></html>");
  DesktopRecorder desktop;
  auto window = shownWith("html=.\\html\\web.htm\n");
  // Installed before this code returns to the event loop; the page clicks its link 300 ms after it
  // loads.
  RedirectingServer server(QUrl("macro:cdrompath/html/readme.txt"));
  window->findChild<QWebEngineView*>()->page()->profile()->installUrlSchemeHandler("redirecting",
                                                                                   &server);
  QUrl errorPage = QUrl::fromLocalFile(cd_.path() + "/");
  EXPECT_TRUE(becomes([&] { return shownAddress(*window) == errorPage; }, 10000));
  // The redirect ends on the error page and opens nothing.
  EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
  // The browser refuses its sandbox as root, which is how CI runs.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The GPU is switched off along with the sandbox, since the browser renders offscreen.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  // Offscreen windows need no display, yet they keep sizes, positions and visibility.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Like the schemes below, this must happen before the QApplication exists.
  registerMacroScheme();
  QWebEngineUrlScheme redirecting("redirecting");
  // Path syntax takes everything after the colon as a path with no host, as in
  // "redirecting:/page".
  redirecting.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(redirecting);
  // Local like a file on the disc, or a CD page would not be allowed to ask it for a picture.
  QWebEngineUrlScheme slow("slow");
  slow.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  slow.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(slow);
  QApplication app(argc, argv);
  // Closing or hiding a window never quits the application by itself, so only an explicit exit
  // ends an event loop, as the tray menu test relies on.
  QApplication::setQuitOnLastWindowClosed(false);
  // Runs after QApplication, which has already taken out its own arguments; Google Test then
  // removes its flags.
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "autorun_window_test.moc"
