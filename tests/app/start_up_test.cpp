#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <fstream>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/capture_dialog.h"
#include "app/oxim_app.h"
#include "app/trend_view.h"
#include "demo_recording.h"
#include "recording_messages.h"
#include "slow_night.h"
#include "store/dat_file.h"
#include "store/recording.h"
#include "store/saved_data.h"
#include "support/file_text.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

// Sets an environment variable (nullptr: unsets it) for the scope's life.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name)) {
    if (value) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (had_) {
      qputenv(name_, before_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray before_;
};

// Processes events until `done` holds, for at most ten seconds.
bool ProcessEventsUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  return done();
}

class StartUp : public ::testing::Test {
 protected:
  StartUp() {
    std::filesystem::create_directories(program);
    RecordingStore demo;
    demo.ReplaceSamples(MakeDemoRecording(4, 3000));
    EXPECT_TRUE(WriteDatFile(DisplayedRecording(demo), saved));
  }

  StartPlaces Places() const {
    return {QString::fromStdString(dir.path().string()), program, userData, 0};
  }

  CommandLine OpenSaved() const { return {false, {}, saved}; }
  CommandLine OpenOther() const { return {false, {}, other}; }

  // A second recording, ID 6 with 777 samples.
  void WriteOther() const {
    RecordingStore night;
    night.ReplaceSamples(MakeDemoRecording(6, 777));
    EXPECT_TRUE(WriteDatFile(DisplayedRecording(night), other));
  }

  testing::TempDir dir;
  std::filesystem::path program = dir / "program";
  std::filesystem::path userData = dir / "user-data";
  std::filesystem::path saved = dir / "night.dat";
  std::filesystem::path other = dir / "other.dat";
  RecordingMessages messages;
};

TEST_F(StartUp, FirstRunWithoutBldbCreatesAnEmptyPatientFileAndSaysNothing) {
  {
    COximApp app;
    ASSERT_TRUE(app.InitInstance(OpenSaved(), Places()));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(app.patients().path(), program / "bldb" / "pationtrec.dat");
    EXPECT_EQ(std::filesystem::file_size(program / "bldb" / "pationtrec.dat"), 0u);
    app.ExitInstance();
  }
  COximApp again;
  ASSERT_TRUE(again.InitInstance(OpenSaved(), Places()));
  EXPECT_TRUE(messages.shown.empty());
}

// A first start for a user whose data folder is new, with a program folder that cannot hold the
// patient file: the file is made in the new folder, and nothing is said.
TEST_F(StartUp, AFreshUsersDataFolderGetsThePatientFileSilently) {
  const ScopedEnvironment dataHome("XDG_DATA_HOME", (dir / "fresh-home" / "data").c_str());
  std::ofstream(dir / "plain-file") << "x";
  StartPlaces places = Places();
  places.programFolder = dir / "plain-file" / "bin";
  places.userDataFolder.clear();
  COximApp app;
  ASSERT_TRUE(app.InitInstance(OpenSaved(), places));
  const auto created = dir / "fresh-home" / "data" / "nivarel" / "bldb" / "pationtrec.dat";
  EXPECT_EQ(app.patients().path(), created);
  EXPECT_TRUE(std::filesystem::is_regular_file(created));
  EXPECT_TRUE(messages.shown.empty());
}

// A patient file that is there but cannot be read is reported once, as before, wherever it lies.
TEST_F(StartUp, APatientFileThatCannotBeReadIsReported) {
  struct Case {
    const char* where;
    bool programFolderUsable;
    std::filesystem::path unreadable;
  };
  const Case cases[] = {
      {"beside the program", true, program / "bldb" / "pationtrec.dat"},
      {"in the user's data folder", false, userData / "bldb" / "pationtrec.dat"},
  };
  std::ofstream(dir / "plain-file") << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::filesystem::remove_all(userData);
    std::filesystem::create_directories(c.unreadable);  // a folder where the file should be
    StartPlaces places = Places();
    if (!c.programFolderUsable) places.programFolder = dir / "plain-file" / "bin";
    messages.shown.clear();
    messages.icons.clear();
    COximApp app;
    ASSERT_TRUE(app.InitInstance(OpenSaved(), places));
    EXPECT_EQ(messages.shown, std::vector<QString>{"Can't open pationtrec.dat file"});
    EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::kInformation});
    app.ExitInstance();
    std::filesystem::remove_all(c.unreadable);
  }
}

TEST_F(StartUp, AProgramFolderThatCannotHoldThePatientFileUsesTheUsersDataFolder) {
  std::ofstream(dir / "plain-file") << "x";
  StartPlaces places = Places();
  places.programFolder = dir / "plain-file" / "bin";
  COximApp app;
  ASSERT_TRUE(app.InitInstance(OpenSaved(), places));
  EXPECT_EQ(app.patients().path(), userData / "bldb" / "pationtrec.dat");
  EXPECT_TRUE(std::filesystem::exists(userData / "bldb" / "pationtrec.dat"));
}

TEST_F(StartUp, AFileOnTheCommandLineIsShownInTheTrendView) {
  COximApp app;
  ASSERT_TRUE(app.InitInstance(OpenSaved(), Places()));
  EXPECT_EQ(app.mainFrame()->m_nMode, 1);
  EXPECT_EQ(app.mainFrame()->m_bNoData, 0);
  EXPECT_EQ(app.store().g_nSampleCount, 3000);
  EXPECT_NE(qobject_cast<COximTrendView*>(app.mainFrame()->activeView()), nullptr);
  EXPECT_TRUE(app.mainFrame()->isVisible());
}

TEST_F(StartUp, WithoutAFileTheCaptureRunsBeforeTheWindowShowsAndTheWindowStartsEmpty) {
  COximApp app;
  bool captureRan = false;
  QTimer cancelCapture;
  QObject::connect(&cancelCapture, &QTimer::timeout, [&] {
    if (auto* capture = qobject_cast<CDlgChooseType*>(QApplication::activeModalWidget())) {
      captureRan = true;
      EXPECT_FALSE(app.mainFrame()->isVisible());
      EXPECT_EQ(app.m_bCaptureOpen, 1);
      capture->reject();
    }
  });
  cancelCapture.start(10);
  ASSERT_TRUE(app.InitInstance({false, {}, {}}, Places()));
  EXPECT_TRUE(captureRan);
  EXPECT_EQ(app.mainFrame()->m_nMode, 0);
  EXPECT_EQ(app.mainFrame()->activeView(), nullptr);
  EXPECT_EQ(app.m_bCaptureOpen, 0);
}

TEST_F(StartUp, ASecondInstanceSaysSoAndLeavesTheFirstAlone) {
  COximApp first;
  ASSERT_TRUE(first.InitInstance(OpenSaved(), Places()));
  messages.shown.clear();
  {
    COximApp second;
    EXPECT_FALSE(second.InitInstance({false, {}, {}}, Places()));
    EXPECT_EQ(second.mainFrame(), nullptr);
  }
  EXPECT_EQ(messages.shown, std::vector<QString>{"You have Run one"});
  EXPECT_TRUE(first.mainFrame()->isVisible());
  EXPECT_EQ(first.mainFrame()->m_nMode, 1);
  COximApp third;
  EXPECT_FALSE(third.InitInstance({false, {}, {}}, Places())) << "the first still holds the lock";
}

// The lock is per user session, so another user, or a lock another user left, never stops a
// start; without a session folder the user's own private folder in the temporary folder serves.
TEST_F(StartUp, TheLockLivesInTheUsersSessionFolder) {
  const auto session = dir / "session";
  std::filesystem::create_directory(session);
  std::filesystem::permissions(session, std::filesystem::perms::owner_all);
  StartPlaces places = Places();
  places.lockFolder.clear();
  {
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", session.c_str());
    COximApp app;
    ASSERT_TRUE(app.InitInstance(OpenSaved(), places));
    EXPECT_TRUE(std::filesystem::exists(session / "PreventSecondInstance"));
  }
  ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnvironment temporary("TMPDIR", dir.path().c_str());
  COximApp app;
  ASSERT_TRUE(app.InitInstance(OpenSaved(), places));
  const std::string user = ::getpwuid(::geteuid())->pw_name;
  EXPECT_TRUE(std::filesystem::exists(dir / ("runtime-" + user) / "PreventSecondInstance"));
}

TEST_F(StartUp, ALockWhoseProgramIsGoneIsFree) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  std::ofstream(dir / "PreventSecondInstance") << gone << "\nnivarel\n"
                                               << QSysInfo::machineHostName().toStdString() << "\n";
  COximApp app;
  EXPECT_TRUE(app.InitInstance(OpenSaved(), Places()));
  EXPECT_EQ(std::count(messages.shown.begin(), messages.shown.end(), "You have Run one"), 0);
}

// "nivarel FILE.dat" while the viewer runs, as a file manager starts it: the running viewer
// shows the file (its window to the front) and the second start ends without a word.
TEST_F(StartUp, ASecondStartWithAFileHandsItToTheRunningViewer) {
  WriteOther();
  COximApp first;
  ASSERT_TRUE(first.InitInstance(OpenSaved(), Places()));
  messages.shown.clear();
  {
    COximApp second;
    EXPECT_FALSE(second.InitInstance(OpenOther(), Places()));
  }
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(ProcessEventsUntil([&] { return first.store().g_nSampleCount == 777; }));
  EXPECT_EQ(first.mainFrame()->windowTitle(), "ID 6  Name \u2014 other.dat \u2014 Nivarel");
}

// The capture works on the store: a file handed over meanwhile opens once the capture is over.
TEST_F(StartUp, AFileHandedOverDuringTheCaptureOpensAfterIt) {
  COximApp app;
  int samplesDuringCapture = -1;
  QTimer handOver;
  QObject::connect(&handOver, &QTimer::timeout, [&] {
    auto* capture = qobject_cast<CDlgChooseType*>(QApplication::activeModalWidget());
    if (!capture) return;
    handOver.stop();
    {
      COximApp second;
      EXPECT_FALSE(second.InitInstance(OpenSaved(), Places()));
    }
    QTimer::singleShot(600, capture, [&app, &samplesDuringCapture, capture] {
      samplesDuringCapture = app.store().g_nSampleCount;
      capture->reject();
    });
  });
  handOver.start(10);
  ASSERT_TRUE(app.InitInstance({false, {}, {}}, Places()));
  EXPECT_EQ(samplesDuringCapture, 0);
  EXPECT_TRUE(ProcessEventsUntil([&] { return app.store().g_nSampleCount == 3000; }));
  EXPECT_EQ(app.mainFrame()->m_nMode, kTrendMode);
}

// A large file named at start: the window is up while it is read, and a file handed over
// meanwhile waits for it, then opens.
TEST_F(StartUp, AFileHandedOverWhileTheFirstIsReadOpensAfterIt) {
  const auto slow = dir / "slow.csv";
  WriteSlowCsv(slow, 64, "2026-01-01 22:00:00,95,60\n");
  WriteOther();
  COximApp app;
  bool shownWhileReading = false;
  bool handedOver = false;
  QTimer handOver;
  QObject::connect(&handOver, &QTimer::timeout, [&] {
    if (!app.mainFrame() || !app.mainFrame()->opening()) return;
    handOver.stop();
    shownWhileReading = app.mainFrame()->isVisible();
    COximApp second;
    handedOver = !second.InitInstance(OpenOther(), Places());
  });
  handOver.start(10);
  ASSERT_TRUE(app.InitInstance({false, {}, slow}, Places()));
  EXPECT_TRUE(handedOver);
  EXPECT_TRUE(shownWhileReading);
  EXPECT_EQ(app.store().g_nSampleCount, 1) << "the file named at start is read to its end first";
  EXPECT_TRUE(ProcessEventsUntil([&] { return app.store().g_nSampleCount == 777; }));
  EXPECT_TRUE(messages.shown.empty());
}

// Nothing downloads into the store while a file is read for it: New data capture does not start.
TEST_F(StartUp, NoCaptureStartsWhileAFileIsRead) {
  const auto slow = dir / "slow.csv";
  WriteSlowCsv(slow, 64, "2026-01-01 22:00:00,95,60\n");
  COximApp app;
  bool asked = false;
  bool captureShown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* capture = qobject_cast<CDlgChooseType*>(QApplication::activeModalWidget())) {
      captureShown = true;
      capture->reject();
    }
    if (asked || !app.mainFrame() || !app.mainFrame()->opening()) return;
    asked = true;
    // From a slot of its own, so that this timer can close a capture that comes up.
    QTimer::singleShot(0, app.mainFrame(), [&app] { emit app.mainFrame()->fileNewRequested(); });
  });
  watch.start(10);
  ASSERT_TRUE(app.InitInstance({false, {}, slow}, Places()));
  EXPECT_TRUE(asked);
  EXPECT_FALSE(captureShown);
  EXPECT_EQ(app.store().g_nSampleCount, 1);
}

TEST_F(StartUp, TheStringsFileOverridesTextsByNumber) {
  std::ofstream(program / "NivarelStrings.txt") << "166=Keine Patientendatei\n"
                                                   "57600=Neue Aufnahme\\nAufnahme\n";
  // A patient file that cannot be read brings up message 166.
  std::filesystem::create_directories(program / "bldb" / "pationtrec.dat");
  COximApp app;
  ASSERT_TRUE(app.InitInstance(OpenSaved(), Places()));
  EXPECT_EQ(messages.shown, std::vector<QString>{"Keine Patientendatei"});
  EXPECT_EQ(app.mainFrame()->action(ID_FILE_NEW)->statusTip(), "Neue Aufnahme");
  EXPECT_EQ(app.mainFrame()->action(ID_FILE_NEW)->toolTip(), "Aufnahme");
  EXPECT_EQ(app.mainFrame()->action(ID_FILE_PRINT)->statusTip(), "Print");
}

// "Find bluetooth radio" without the library says so in the words of the strings file.
TEST_F(StartUp, TheMissingBluetoothLibraryIsNamedByItsNumber) {
  if (BluetoothLibrary probe; probe.Load()) GTEST_SKIP() << "the library is installed here";
  std::ofstream(program / "NivarelStrings.txt") << "250=Bluetooth-Bibliothek fehlt\n";
  COximApp app;
  ASSERT_TRUE(app.InitInstance(OpenSaved(), Places()));
  messages.shown.clear();
  app.OnFindBluetoothRadio();
  EXPECT_EQ(messages.shown, std::vector<QString>{"Bluetooth-Bibliothek fehlt"});
}

TEST(CommandLine, Arguments) {
  const auto plain = ParseCommandLine({});
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->splash);
  EXPECT_TRUE(plain->file.empty());
  const auto full = ParseCommandLine({"--snapshot", "a.png", "--no-splash", "b.dat"});
  ASSERT_TRUE(full);
  EXPECT_FALSE(full->splash);
  EXPECT_EQ(full->snapshot, "a.png");
  EXPECT_EQ(full->file, "b.dat");
  EXPECT_FALSE(ParseCommandLine({"a.dat", "b.dat"}));
  EXPECT_FALSE(ParseCommandLine({"--bogus"}));
}

// The real program, offscreen, each run with its own temp folder (and so its own lock).
class Program : public StartUp {
 protected:
  std::unique_ptr<QProcess> Start(const QStringList& arguments,
                                  const QString& program = NIVAREL_PROGRAM) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", QString::fromStdString(dir.path().string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path().string()));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(dir.path().string()));
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }

  // Counts pixels of the SpO2 curve's red.
  static int CurvePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++count;
      }
    }
    return count;
  }

  std::filesystem::path picture = dir / "window.png";
};

TEST_F(Program, ShowsTheRecordingGivenOnTheCommandLine) {
  auto nivarel = Start({"--no-splash", "--snapshot", QString::fromStdString(picture.string()),
                        QString::fromStdString(saved.string())});
  ASSERT_TRUE(nivarel->waitForFinished(30000));
  EXPECT_EQ(nivarel->exitCode(), 0) << nivarel->readAllStandardError().toStdString();
  const QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(CurvePixels(image), 200) << "the SpO2 curve is drawn";
}

// A file name is bytes: "caf\xE9" (Latin-1) is no UTF-8, and reaches the program as it is through
// the shell's pattern, which Qt's arguments could not carry.
TEST_F(Program, ShowsARecordingWhoseNameIsNotUtf8) {
  const auto latin1 = dir / "caf\xE9.dat";
  std::filesystem::rename(saved, latin1);
  auto nivarel = Start(
      {"-c", "exec \"$0\" --no-splash --snapshot window.png caf*.dat", NIVAREL_PROGRAM}, "/bin/sh");
  ASSERT_TRUE(nivarel->waitForFinished(30000));
  EXPECT_EQ(nivarel->exitCode(), 0) << nivarel->readAllStandardError().toStdString();
  const QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(CurvePixels(image), 200) << "the SpO2 curve is drawn";
}

// The snapshot on a full disk: the program says so and fails, the earlier picture keeps every
// byte, and no temporary file stays beside it.
TEST_F(Program, ASnapshotOnAFullDiskKeepsTheEarlierPicture) {
  testing::FullDisk disk;
  const auto target = disk / "window.png";
  const std::string earlier(20000, 'e');
  std::ofstream(target, std::ios::binary) << earlier;
  ASSERT_TRUE(disk.Fill());
  auto nivarel = Start({"--no-splash", "--snapshot", QString::fromStdString(target.string()),
                        QString::fromStdString(saved.string())});
  const bool finished = nivarel->waitForFinished(30000);
  disk.Free();
  ASSERT_TRUE(finished);
  EXPECT_EQ(nivarel->exitCode(), 1);
  EXPECT_TRUE(nivarel->readAllStandardError().contains("can't write"));
  EXPECT_TRUE(testing::FileText(target) == earlier);
  EXPECT_EQ(disk.Names(), std::vector<std::string>{"window.png"});
}

TEST_F(Program, ASecondStartEndsAtOnceWithItsMessage) {
  auto first = Start({"--no-splash", QString::fromStdString(saved.string())});
  const auto lock = dir / "PreventSecondInstance";
  for (int i = 0; i < 300 && !std::filesystem::exists(lock); ++i) first->waitForFinished(20);
  ASSERT_TRUE(std::filesystem::exists(lock));
  auto second = Start({"--snapshot", QString::fromStdString(picture.string())});
  ASSERT_TRUE(second->waitForFinished(30000));
  EXPECT_EQ(second->readAllStandardError().trimmed().split('\n').last(), "You have Run one");
  EXPECT_FALSE(std::filesystem::exists(picture));
  EXPECT_EQ(first->state(), QProcess::Running) << "the first instance keeps running";
  first->kill();
  first->waitForFinished(5000);
}

// The real program as the second start, this test process as the running viewer.
TEST_F(Program, ASecondStartWithAFileHandsItOverAndEnds) {
  WriteOther();
  COximApp first;
  ASSERT_TRUE(first.InitInstance(OpenSaved(), Places()));
  auto second = Start({"--no-splash", QString::fromStdString(other.string())});
  EXPECT_TRUE(ProcessEventsUntil([&] { return second->state() == QProcess::NotRunning; }));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_FALSE(second->readAllStandardError().contains("You have Run one"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return first.store().g_nSampleCount == 777; }));
}

}  // namespace
}  // namespace nivarel::app
