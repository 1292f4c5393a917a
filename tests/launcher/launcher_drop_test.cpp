#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "file_appears.h"
#include "launcher_environment.h"

// A real drag from a second program onto the launcher's window, on a private X server (Xvfb)
// driven by xdotool as a user's mouse would be.
namespace {

constexpr int kWaitMs = 30000;

class LauncherDrop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    cd_ = root_.filePath("cd");
    ASSERT_TRUE(QDir().mkpath(cd_ + "/html"));
    ASSERT_TRUE(QDir().mkpath(root_.filePath("tmp")));
    ASSERT_TRUE(QFile::copy(AUTORUN_PATH, cd_ + "/autorun"));
    write(cd_ + "/install.sh", "#!/bin/sh\necho ran > '" + marker().toUtf8() + "'\n");
    QFile(cd_ + "/install.sh")
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    write(cd_ + "/autorun.inf",
          "title=Drop CD\nhtml=.\\html\\menu.htm\nleft=400\ntop=100\nwidth=400\nheight=300\n");
    // The page's own links are in small letters, as a CD's are.
    write(cd_ + "/html/menu.htm",
          "<html><body style=\"height:280px\"><a href=\"macro:close\">close</a></body></html>");

    QProcess* xvfb =
        start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb->waitForReadyRead(kWaitMs));
    display_ = ":" + QString::fromUtf8(xvfb->readAllStandardOutput()).trimmed();
    environment_ = LauncherEnvironment(root_.path());
    environment_.insert("DISPLAY", display_);
    environment_.insert("QT_QPA_PLATFORM", "xcb");
  }

  // Ends every program the test started, whatever happened.
  void TearDown() override {
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
      (*it)->kill();
      (*it)->waitForFinished(5000);
    }
  }

  static void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
  }

  QString marker() const { return root_.filePath("installed"); }

  QProcess* start(const QString& program, const QStringList& arguments) {
    auto& process = processes_.emplace_back(std::make_unique<QProcess>());
    if (!environment_.isEmpty()) process->setProcessEnvironment(environment_);
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted(kWaitMs)) << program.toStdString();
    return process.get();
  }

  // Runs xdotool on the test's display to its end; what it said goes into the test's output.
  bool xdotool(const QStringList& arguments) {
    QProcess* tool = start("xdotool", arguments);
    const bool done = tool->waitForFinished(kWaitMs) && tool->exitCode() == 0;
    if (!done) ADD_FAILURE() << tool->readAllStandardError().toStdString();
    return done;
  }

  QTemporaryDir root_;
  QString cd_;
  QString display_;
  QProcessEnvironment environment_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(LauncherDrop, ALinkDroppedFromAnotherProgramIsNoMacro) {
  QProcess* launcher = start(cd_ + "/autorun", {});
  QProcess* source = start(DRAG_SOURCE_PATH, {"macro:cdrompath/install.sh"});
  ASSERT_TRUE(xdotool({"search", "--sync", "--name", "^Drop CD$"}));
  ASSERT_TRUE(xdotool({"search", "--sync", "--name", "^drag-source$"}));
  // Give the page time to load, as a user would look at it before dropping anything.
  QThread::msleep(3000);

  // Press in the source, move across in steps so both programs see the drag, release over the
  // launcher's page.
  ASSERT_TRUE(xdotool({"mousemove", "--sync",    "75",        "75",    "mousedown", "1",
                       "sleep",     "0.3",       "mousemove", "90",    "90",        "sleep",
                       "0.3",       "mousemove", "300",       "200",   "sleep",     "0.3",
                       "mousemove", "550",       "250",       "sleep", "0.5",       "mousemove",
                       "560",       "260",       "sleep",     "0.5",   "mouseup",   "1"}));

  EXPECT_FALSE(fileAppears(marker(), 5000)) << "the dropped macro ran";
  EXPECT_EQ(launcher->state(), QProcess::Running);
  EXPECT_EQ(source->state(), QProcess::Running);
}

}  // namespace
