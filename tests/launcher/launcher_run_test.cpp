/*
 * Runs the built launcher as a separate process against CD folders made under a temporary root,
 * and checks what it does from outside: marker files left by scripts, exit codes and the
 * single-instance socket. CdFolder copies the launcher beside an autorun.inf, pages and scripts.
 * pageClicking writes pages whose scripts click their own links on a timer, as a user would.
 * LauncherRun starts each process with temporary files, runtime folder and home under the root on
 * the offscreen platform, and TearDown kills and deletes every process it started. Markers are
 * waited for with fileAppears, so a marker's absence is only checked within the wait given.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "file_appears.h"
#include "launcher_environment.h"
namespace {

// Bounds both a launcher ending by itself and a launcher's socket appearing.
constexpr int kLauncherEndsWithinMs = 30000;

// A small CD: the launcher copied into a folder with its autorun.inf, pages and a script that
// leaves a marker file when it runs.
class CdFolder {
 public:
  // "setup disk" holds a blank, so macro paths with blanks are exercised; the launcher from
  // AUTORUN_PATH is copied in as "autorun".
  explicit CdFolder(const QString& path) : root_(path) {
    QDir().mkpath(root_ + "/html");
    QDir().mkpath(root_ + "/setup disk");
    QFile::copy(AUTORUN_PATH, root_ + "/autorun");
  }

  void write(const QString& relative, const QByteArray& text) const {
    QFile file(root_ + "/" + relative);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
  }

  void addMarkerScript(const QString& relative, const QString& marker) const {
    // The marker path is put inside single quotes in the shell script, so it must not hold a
    // single quote.
    write(relative, ("#!/bin/sh\necho ran > '" + marker + "'\n").toUtf8());
    // Owner read, write and execute, so the launcher can run the script.
    QFile(root_ + "/" + relative)
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  QString path(const QString& relative) const { return root_ + "/" + relative; }
  // The launcher sits at the CD's root, so the folder it runs from is the CD.
  QString launcher() const { return path("autorun"); }

 private:
  QString root_;
};

// A page that follows its links one after the other, as a user clicking them would, the first
// after firstClickMs.
QByteArray pageClicking(const QStringList& addresses, int firstClickMs = 300,
                        const QByteArray& body = {}) {
  // The body goes before the links, so frames and scripts a test passes in become part of the
  // page.
  QByteArray page = "<html><body>\n" + body;
  for (int i = 0; i < addresses.size(); ++i) {
    // The ids "l0", "l1", … are what the click scripts, and a child frame reaching into its
    // parent, look up.
    page += "<a id=\"l" + QByteArray::number(i) + "\" href=\"" + addresses[i].toUtf8() +
            "\">link</a>\n";
  }
  page += "<script>\n";
  for (int i = 0; i < addresses.size(); ++i) {
    // Clicks come 700 ms apart: with firstClickMs 300 the links are clicked at 300, 1000 and 1700
    // ms.
    page += "setTimeout(function(){document.getElementById('l" + QByteArray::number(i) +
            "').click();}, " + QByteArray::number(firstClickMs + 700 * i) + ");\n";
  }
  page += "</script></body></html>\n";
  return page;
}

class LauncherRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir().mkpath(root_.filePath("tmp")));
    // LauncherEnvironment points both TMPDIR and XDG_RUNTIME_DIR here, so the socket "tmp/autorun"
    // that tests wait for appears in this owner-only folder.
    QFile(root_.filePath("tmp"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment_ = LauncherEnvironment(root_.path());
    // The offscreen platform lets the launcher run without a display.
    environment_.insert("QT_QPA_PLATFORM", "offscreen");
  }

  void TearDown() override {
    // processes_ owns raw pointers: each is killed only if still running, then deleted.
    for (QProcess* process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished();
      }
      delete process;
    }
  }

  QProcess* start(const CdFolder& cd) {
    auto* process = new QProcess;
    processes_.push_back(process);
    process->setProcessEnvironment(environment_);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(cd.launcher(), {});
    // EXPECT rather than ASSERT, since gtest's ASSERT_* can only be used in functions returning
    // void.
    EXPECT_TRUE(process->waitForStarted());
    return process;
  }

  static void expectEndsByItself(QProcess* process) {
    // ASSERT, so a launcher that never ends stops the test here instead of reaching checks on a
    // running process.
    ASSERT_TRUE(process->waitForFinished(kLauncherEndsWithinMs));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
  }

  QString marker(const QString& name) const { return root_.filePath(name); }

  // A page outside the CD, standing for a web page that a CD page links to.
  QString outsidePage(const QString& name, const QByteArray& text) const {
    QFile page(root_.filePath(name));
    if (page.open(QIODevice::WriteOnly)) page.write(text);
    return QUrl::fromLocalFile(root_.filePath(name)).toString();
  }

  QTemporaryDir root_;
  QProcessEnvironment environment_;
  std::vector<QProcess*> processes_;
};

// html= names an absolute Windows path, yet the launcher ends only if it found and ran menu.htm.
// The links use backslashes, an encoded blank and a blank after "macro:".
TEST_F(LauncherRun, PageRunsAScriptOnTheCdThenCloses) {
  CdFolder cd(root_.filePath("cd"));
  cd.write("autorun.inf",
           "[autorun]\r\nTitle=Test CD\r\nhtml=C:\\Authoring\\Disc\\html\\menu.htm\r\n");
  cd.addMarkerScript("setup disk/install.sh", marker("installed"));
  cd.write("html/menu.htm",
           pageClicking({"macro:cdrompath\\setup%20disk\\install.sh", "macro: close"}));

  expectEndsByItself(start(cd));
  EXPECT_TRUE(fileAppears(marker("installed"), 5000));
}

// The outside page tries a CD script by absolute path and macro:close, then goes to close.htm on
// the CD. The launcher can still end by itself there, while the marker must stay absent.
TEST_F(LauncherRun, PageOutsideTheCdCannotUseMacroLinks) {
  CdFolder cd(root_.filePath("cd"));
  cd.write("autorun.inf", "html=.\\html\\menu.htm\n");
  cd.addMarkerScript("setup disk/install.sh", marker("installed"));
  cd.write("html/close.htm", pageClicking({"macro:close"}));
  const QString outside = root_.filePath("outside.htm");
  QFile page(outside);
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write(pageClicking({"macro:" + cd.path("setup disk/install.sh"), "macro:close",
                           QUrl::fromLocalFile(cd.path("html/close.htm")).toString()}));
  page.close();
  cd.write("html/menu.htm", pageClicking({QUrl::fromLocalFile(outside).toString()}));

  expectEndsByItself(start(cd));
  EXPECT_FALSE(fileAppears(marker("installed"), 500));
}

// The outside frame clicks its own macro link at 300 ms and the CD page's link l0 through parent
// at 600 ms. The CD page's own clicks, at 3000 and 3700 ms, come after these, and the last one
// closes the launcher.
TEST_F(LauncherRun, AFrameFromOutsideTheCdInACdPageCannotUseMacroLinks) {
  CdFolder cd(root_.filePath("cd"));
  cd.write("autorun.inf", "html=.\\html\\menu.htm\n");
  cd.addMarkerScript("setup disk/install.sh", marker("installed"));
  cd.write("html/close.htm", pageClicking({"macro:close"}));
  // The frame runs a CD script with a link of its own, and with a link of the CD page.
  const QString frame = outsidePage(
      "frame.htm", pageClicking({"macro:" + cd.path("setup disk/install.sh")}, 300,
                                "<script>setTimeout(function(){"
                                "parent.document.getElementById('l0').click();}, 600);</script>"));
  cd.write("html/menu.htm",
           pageClicking({"macro:cdrompath\\setup disk\\install.sh#never", "macro:close"}, 3000,
                        "<iframe src=\"" + frame.toUtf8() + "\"></iframe>"));

  expectEndsByItself(start(cd));
  EXPECT_FALSE(fileAppears(marker("installed"), 500));
}

// The outside page opens a blank popup and goes back to back.htm at 300 ms. The popup asks for one
// macro through its opener at 1500 ms and one through its own location at 2000 ms, both before
// back.htm closes the launcher at 4000 ms.
TEST_F(LauncherRun, APopupOfAPageOutsideTheCdGetsNoMacrosAfterTheCdPageIsBack) {
  CdFolder cd(root_.filePath("cd"));
  cd.write("autorun.inf", "html=.\\html\\menu.htm\n");
  cd.addMarkerScript("setup disk/own.sh", marker("by its own address"));
  cd.addMarkerScript("setup disk/opener.sh", marker("by its opener's address"));
  cd.write("html/back.htm", pageClicking({"macro:close"}, 4000));
  // The blank popup waits until the launcher shows a CD page again, then asks for macros.
  const QByteArray popupScript =
      "setTimeout(function(){opener.location=\"macro:" + cd.path("setup disk/opener.sh").toUtf8() +
      "\";}, 1500);"
      "setTimeout(function(){location=\"macro:" +
      cd.path("setup disk/own.sh").toUtf8() + "\";}, 2000);";
  // "<\\/script>" becomes "<\/script>" in the page, so the outer script element is not ended
  // inside the JavaScript string.
  const QString outside = outsidePage(
      "outside.htm", pageClicking({QUrl::fromLocalFile(cd.path("html/back.htm")).toString()}, 300,
                                  "<script>var popup = window.open('');"
                                  "popup.document.write('<script>" +
                                      popupScript +
                                      "<\\/script>');"
                                      "popup.document.close();</script>"));
  cd.write("html/menu.htm", pageClicking({outside}));

  expectEndsByItself(start(cd));
  EXPECT_FALSE(fileAppears(marker("by its own address"), 500));
  // No further wait is needed: the check before it already waited 500 ms.
  EXPECT_FALSE(fileAppears(marker("by its opener's address"), 0));
}

// A launcher started for the same CD, and one for a second CD whose autorun.inf names only a
// bridge macro, must both end with 0. The bridge's script must run, and the first launcher must
// still be running after them.
TEST_F(LauncherRun, SecondCopyStartsItsBridgeAndEndsWhileTheFirstStays) {
  CdFolder first(root_.filePath("first"));
  first.write("autorun.inf", "html=.\\html\\menu.htm\n");
  first.write("html/menu.htm", "<html><body>menu</body></html>\n");
  CdFolder second(root_.filePath("second"));
  second.write("autorun.inf", "[autorun]\nbridge=macro:cdrompath\\setup disk\\install.sh\n");
  second.addMarkerScript("setup disk/install.sh", marker("installed"));

  QProcess* running = start(first);
  // The first copy's socket must exist before the others start, or a second copy would not find
  // it.
  ASSERT_TRUE(fileAppears(root_.filePath("tmp/autorun"), kLauncherEndsWithinMs));

  expectEndsByItself(start(first));
  expectEndsByItself(start(second));
  EXPECT_TRUE(fileAppears(marker("installed"), 5000));
  // waitForFinished returning false after 200 ms shows the first launcher still running.
  EXPECT_FALSE(running->waitForFinished(200));
}

// A socket another user's program listens on; making one takes root, as CI runs.
class OtherUsersSocket {
 public:
  // The id 65534 is used as both the user and the group of the child.
  static constexpr uid_t kNobody = 65534;

  explicit OtherUsersSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int ready[2];
    // If the pipe cannot be made, pid_ stays -1 and listening() is false.
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The address is zeroed and at most sizeof sun_path - 1 bytes are copied, so the path stays
      // zero-ended; a longer path is cut short.
      std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      // The group is changed before the user, since once setuid drops root, setgid is no longer
      // permitted.
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
          ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
          ::listen(fd, 16) != 0) {
        ::_exit(1);
      }
      // One byte on the pipe tells the parent that the socket is bound and listening.
      if (::write(ready[1], "r", 1) != 1) ::_exit(1);
      // The child waits until the destructor kills it.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    // If the child exits early, its write end closes, so read returns 0 instead of blocking and
    // listening_ stays false.
    listening_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
  }
  ~OtherUsersSocket() {
    // pid_ is -1 when pipe or fork failed, so there is no child to kill.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  OtherUsersSocket(const OtherUsersSocket&) = delete;
  OtherUsersSocket& operator=(const OtherUsersSocket&) = delete;

  bool listening() const { return listening_; }

 private:
  pid_t pid_ = -1;
  bool listening_ = false;
};

// Another user listening at the shared temporary folder's "autorun", the launcher's old place,
// must not keep this user's launcher from starting: with a session folder, and without one
// (another user has also taken the fallback's name in the shared folder). A second copy of
// this user's still finds the first.
TEST_F(LauncherRun, AnotherUsersSocketInTheSharedFolderDoesNotStopIt) {
  // Changing to another user and chown need root.
  if (::geteuid() != 0) GTEST_SKIP() << "another user's socket can only be made as root";
  // Execute for others on the root, so the child running as 65534 can reach "shared" below it.
  QFile(root_.path()).setPermissions(QFile(root_.path()).permissions() | QFileDevice::ExeOther);
  const QString shared = root_.filePath("shared");
  ASSERT_TRUE(QDir().mkpath(shared));
  // 01777 makes "shared" writable by every user, with the sticky bit, as a shared temporary folder
  // is.
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  const OtherUsersSocket planted(shared + "/autorun");
  ASSERT_TRUE(planted.listening());
  // "runtime-root" is made owned by 65534 with mode 0700, so this name in the shared folder is
  // another user's.
  const QString takenFallback = shared + "/runtime-root";
  ASSERT_TRUE(QDir().mkpath(takenFallback));
  ASSERT_EQ(::chown(QFile::encodeName(takenFallback).constData(), OtherUsersSocket::kNobody,
                    OtherUsersSocket::kNobody),
            0);
  ASSERT_EQ(::chmod(QFile::encodeName(takenFallback).constData(), 0700), 0);

  CdFolder cd(root_.filePath("cd"));
  cd.write("autorun.inf", "html=.\\html\\menu.htm\n");
  cd.write("html/menu.htm", "<html><body>menu</body></html>\n");
  // With XDG_RUNTIME_DIR the socket goes to tmp/autorun; without it, it goes to a folder under the
  // home's .local/share.
  const struct {
    const char* name;
    bool sessionFolder;
    QString socket;
  } cases[] = {
      {"XDG_RUNTIME_DIR set", true, root_.filePath("tmp/autorun")},
      {"no XDG_RUNTIME_DIR", false, root_.filePath(".local/share/Lumadisc - Autorun/autorun")},
  };
  for (const auto& c : cases) {
    environment_.insert("TMPDIR", shared);
    // The removal stays in environment_, so it carries into later iterations; the case without it
    // comes last.
    if (!c.sessionFolder) environment_.remove("XDG_RUNTIME_DIR");
    QProcess* first = start(cd);
    EXPECT_TRUE(fileAppears(c.socket, kLauncherEndsWithinMs)) << c.name;
    // The first copy must not end within 500 ms, which it would if it took the planted socket for
    // a running copy.
    EXPECT_FALSE(first->waitForFinished(500)) << c.name << ": ended at once";
    // A second copy must still find the first through the socket and end.
    expectEndsByItself(start(cd));
    EXPECT_EQ(first->state(), QProcess::Running) << c.name;
    // Killed, so the next case starts with no first copy running.
    first->kill();
    first->waitForFinished();
  }
}

// An autorun.inf that is no file to read: the launcher must not hang on it or read without
// end. The first copy stays in its message box "Unable to load autorun.inf."; a second copy
// reads the same file and ends by itself.
class UnreadableConfig : public LauncherRun, public testing::WithParamInterface<const char*> {};

// A fifo, or a symbolic link to /dev/zero, stands at autorun.inf. Once the first copy's socket
// appears, a second copy must end within 10 s with exit code 0.
TEST_P(UnreadableConfig, IsRefusedAtOnce) {
  CdFolder cd(root_.filePath("cd"));
  const QByteArray config = QFile::encodeName(cd.path("autorun.inf"));
  if (QByteArray(GetParam()) == "fifo") {
    ASSERT_EQ(::mkfifo(config.constData(), 0644), 0);
  } else {
    ASSERT_TRUE(QFile::link("/dev/zero", cd.path("autorun.inf")));
  }
  // The first copy is left running and is killed in TearDown.
  start(cd);
  ASSERT_TRUE(fileAppears(root_.filePath("tmp/autorun"), kLauncherEndsWithinMs));
  QProcess* second = start(cd);
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableConfig, testing::Values("fifo", "linkToDevZero"));

// A CD folder whose name is not UTF-8 (Latin-1 "\xE9"): its autorun.inf, page and macros work.
// The shell's pattern hands the launcher's path over as bytes.
TEST_F(LauncherRun, AFolderWhoseNameIsNotUtf8Works) {
  // The folder is made from raw bytes, since a QString would re-encode the 0xE9 byte.
  const std::string folder = QFile::encodeName(root_.path()).toStdString() + "/caf\xE9";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  CdFolder staging(root_.filePath("staging"));
  staging.write("autorun.inf", "html=.\\html\\menu.htm\n");
  staging.addMarkerScript("setup disk/install.sh", marker("installed"));
  staging.write("html/menu.htm",
                pageClicking({"macro:cdrompath\\setup disk\\install.sh", "macro:close"}));
  // staging.path("") ends in "/", and the "*" stands outside the quotes, so the shell copies the
  // staging folder's contents into the Latin-1 folder.
  ASSERT_EQ(std::system(("cp -a '" + QFile::encodeName(staging.path("")).toStdString() + "'* '" +
                         folder + "/'")
                            .c_str()),
            0);
  auto* process = new QProcess;
  processes_.push_back(process);
  process->setProcessEnvironment(environment_);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The working folder is the root, so "./caf*" matches the Latin-1 folder, and "staging" does not
  // match it.
  process->setWorkingDirectory(root_.path());
  // The shell expands the pattern, so the launcher's path reaches exec as bytes and never passes
  // through QString.
  process->start("/bin/sh", {"-c", "exec ./caf*/autorun"});
  ASSERT_TRUE(process->waitForStarted());

  expectEndsByItself(process);
  EXPECT_TRUE(fileAppears(marker("installed"), 5000));
}

}  // namespace
