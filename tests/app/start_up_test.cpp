#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <fstream>

#include "app/capture_dialog.h"
#include "app/oxim_app.h"
#include "app/trend_view.h"
#include "demo_recording.h"
#include "recording_messages.h"
#include "store/dat_file.h"
#include "store/recording.h"
#include "store/saved_data.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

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

  testing::TempDir dir;
  std::filesystem::path program = dir / "program";
  std::filesystem::path userData = dir / "user-data";
  std::filesystem::path saved = dir / "night.dat";
  RecordingMessages messages;
};

TEST_F(StartUp, FirstRunWithoutBldbCreatesAnEmptyPatientFileAndSaysSoOnce) {
  {
    COximApp app;
    ASSERT_TRUE(app.InitInstance(OpenSaved(), Places()));
    EXPECT_EQ(messages.shown, std::vector<QString>{"Can't open pationtrec.dat file"});
    EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::kInformation});
    EXPECT_EQ(app.patients().path(), program / "bldb" / "pationtrec.dat");
    EXPECT_EQ(std::filesystem::file_size(program / "bldb" / "pationtrec.dat"), 0u);
    app.ExitInstance();
  }
  COximApp again;
  ASSERT_TRUE(again.InitInstance(OpenSaved(), Places()));
  EXPECT_EQ(messages.shown.size(), 1u);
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
    EXPECT_FALSE(second.InitInstance(OpenSaved(), Places()));
    EXPECT_EQ(second.mainFrame(), nullptr);
  }
  EXPECT_EQ(messages.shown, std::vector<QString>{"You have Run one"});
  EXPECT_TRUE(first.mainFrame()->isVisible());
  EXPECT_EQ(first.mainFrame()->m_nMode, 1);
  COximApp third;
  EXPECT_FALSE(third.InitInstance(OpenSaved(), Places())) << "the first still holds the lock";
}

TEST_F(StartUp, TheStringsFileOverridesTextsByNumber) {
  std::ofstream(program / "NivarelStrings.txt") << "166=Keine Patientendatei\n"
                                                   "57600=Neue Aufnahme\\nAufnahme\n";
  COximApp app;
  ASSERT_TRUE(app.InitInstance(OpenSaved(), Places()));
  EXPECT_EQ(messages.shown, std::vector<QString>{"Keine Patientendatei"});
  EXPECT_EQ(app.mainFrame()->action(ID_FILE_NEW)->statusTip(), "Neue Aufnahme");
  EXPECT_EQ(app.mainFrame()->action(ID_FILE_NEW)->toolTip(), "Aufnahme");
  EXPECT_EQ(app.mainFrame()->action(ID_FILE_PRINT)->statusTip(), "Print");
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

}  // namespace
}  // namespace nivarel::app
