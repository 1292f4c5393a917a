/*
 * Tests opening a saved recording through the main frame when the file is slow to read. They check
 * that the event loop keeps turning and that a modal reading window offers Cancel, which leaves
 * the night on display untouched. They also check that other opens and captures are refused
 * meanwhile and that a reader error is reported without changing the store. Each test starts from
 * the fixture's opened first.dat, so a NowShown snapshot taken before the open under test can be
 * compared with one taken after. LoopTicks counts how many event-loop turns happen during a
 * synchronous call.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/main_frame.h"
#include "app/reading_window.h"
#include "demo_recording.h"
#include "dialog_driver.h"
#include "file_dialog_driver.h"
#include "formats/recording_files.h"
#include "frame_rig.h"
#include "slow_night.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/recording.h"

namespace nivarel::app {
namespace {

// Two well-formed rows, so every successful open of these files expects g_nSampleCount to be 2.
constexpr const char* kTwoReadings = "2026-01-01 22:00:00,95,60\n2026-01-01 22:00:01,94,61\n";

// A night on display, opened from its .dat file, before another file is opened.
class OpenReading : public ::testing::Test, protected FrameRig {
 protected:
  // Gives each test a night already on display, written from a demo recording and switched to
  // review, so a later failed or cancelled open has a prior state it must preserve.
  OpenReading() {
    RecordingStore first;
    first.ReplaceSamples(MakeDemoRecording(4, 3000));
    first.g_strReportTitle = "First night";
    EXPECT_TRUE(WriteDatFile(DisplayedRecording(first), dir / "first.dat"));
    frame.resize(900, 700);
    frame.show();
    EXPECT_TRUE(frame.OpenSavedFile(dir / "first.dat"));
    frame.ShowReview();
  }

  // What the user sees of the night on display and what the store holds.
  struct Shown {
    // The defaulted operator== compares every member, so one comparison checks samples, title,
    // patient ID, mode, active view and window title together.
    std::vector<SampleRecord> samples;
    std::string title;
    int id;
    int mode;
    QWidget* view;
    QString windowTitle;
    bool operator==(const Shown&) const = default;
  };
  // Samples are copied into a vector so they compare by value; view is a pointer, so equality
  // means the very same widget is still active.
  Shown NowShown() const {
    const auto samples = DisplayedRecording(store).samples;
    return {{samples.begin(), samples.end()},
            store.g_strReportTitle,
            store.g_Patient.nId,
            frame.m_nMode,
            frame.activeView(),
            frame.windowTitle()};
  }
};

// At least three event-loop turns must pass inside the single OpenSavedFile call, and the two rows
// then replace the night and switch the frame to trend mode.
TEST_F(OpenReading, TheWindowStaysLiveWhileALargeFileIsRead) {
  WriteSlowCsv(dir / "slow.csv", 64, kTwoReadings);
  LoopTicks loop;
  ASSERT_TRUE(frame.OpenSavedFile(dir / "slow.csv"));
  EXPECT_GE(loop.ticks(), 3) << "the event loop stood still while the file was read";
  EXPECT_EQ(store.g_nSampleCount, 2);
  EXPECT_EQ(frame.m_nMode, kTrendMode);
  EXPECT_TRUE(messages.shown.empty());
}

// The WhenShown callback runs when the reading window appears; it records the caption and modality
// before clicking Cancel, so OpenSavedFile returns false.
TEST_F(OpenReading, CancelLeavesTheNightOnDisplayAndTheStoreAsTheyWere) {
  WriteSlowCsv(dir / "huge.csv", 256, kTwoReadings);
  const Shown before = NowShown();
  QString caption;
  bool wasModal = false;
  WhenShown<CReadingWindow>([&](CReadingWindow& window) {
    caption = window.textLabel()->text();
    wasModal = window.isModal();
    window.cancelButton()->click();
  });
  LoopTicks loop;
  EXPECT_FALSE(frame.OpenSavedFile(dir / "huge.csv"));
  EXPECT_EQ(caption, "Opening huge.csv\u2026");
  EXPECT_TRUE(wasModal);
  EXPECT_GE(loop.ticks(), 10) << "the window came up after 300 ms of a live event loop";
  EXPECT_TRUE(NowShown() == before);
  EXPECT_TRUE(messages.shown.empty());
  // After Cancel no modal window may remain, otherwise the reopen below would be blocked.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Nothing is left refused: the next open goes ahead.
  EXPECT_TRUE(frame.OpenSavedFile(dir / "first.dat"));
}

// While one file is read, a second Open, a library night and a capture are refused (the open
// commands are off); the first open then ends as it would have.
TEST_F(OpenReading, ASecondOpenDuringTheFirstIsRefused) {
  // The timer callback can only run while the event loop turns inside the slow open at the ASSERT
  // below. Flags start at the opposite of the expected value, so the test fails if that callback
  // never runs.
  WriteSlowCsv(dir / "slow.csv", 64, kTwoReadings);
  RecordingStore other;
  other.ReplaceSamples(MakeDemoRecording(7, 500));
  ASSERT_TRUE(WriteDatFile(DisplayedRecording(other), dir / "other.dat"));
  bool secondOpened = true;
  bool libraryNightOpened = true;
  bool openEnabled = true;
  bool captureEnabled = true;
  bool captureAsked = false;
  bool fileDialogShown = false;
  QObject::connect(&frame, &CMainFrame::fileNewRequested, [&] { captureAsked = true; });
  // If OnOpenSavedData did show a file dialog, it is rejected at once so the test cannot hang on
  // it.
  OnNextFileDialog([&](QFileDialog& dialog) {
    fileDialogShown = true;
    dialog.reject();
  });
  QTimer::singleShot(0, [&] {
    secondOpened = frame.OpenSavedFile(dir / "other.dat");
    libraryNightOpened = frame.OpenLibraryNight(dir / "other.dat");
    frame.OnOpenSavedData();
    frame.UpdateCommandStates();
    openEnabled = frame.action(ID_OPEN_SAVED_DATA)->isEnabled();
    captureEnabled = frame.action(ID_FILE_NEW)->isEnabled();
    frame.action(ID_FILE_NEW)->trigger();
  });
  ASSERT_TRUE(frame.OpenSavedFile(dir / "slow.csv"));
  EXPECT_FALSE(secondOpened);
  EXPECT_FALSE(libraryNightOpened);
  EXPECT_FALSE(openEnabled);
  EXPECT_FALSE(captureEnabled);
  EXPECT_FALSE(captureAsked);
  // Gives any deferred file dialog time to appear before checking that none did.
  QTest::qWait(50);
  EXPECT_FALSE(fileDialogShown);
  EXPECT_EQ(store.g_nSampleCount, 2) << "the first open is the one shown";
  // Once the first open has ended, both commands are enabled again.
  EXPECT_TRUE(frame.action(ID_OPEN_SAVED_DATA)->isEnabled());
  EXPECT_TRUE(frame.action(ID_FILE_NEW)->isEnabled());
  EXPECT_TRUE(messages.shown.empty());
}

// A large file that turns out bad says what the reader says, and changes nothing.
TEST_F(OpenReading, AFailedReadSaysWhyAndLeavesTheStoreAsItWas) {
  // The trailing one-field row makes the third row unreadable. The expected message comes from
  // reading the same file directly into a separate store, so the test compares against the
  // reader's own text.
  WriteSlowCsv(dir / "bad.csv", 64, std::string(kTwoReadings) + "one field\n");
  RecordingStore elsewhere;
  const auto expected = OpenRecording(elsewhere, dir / "bad.csv", patients);
  ASSERT_TRUE(expected);
  const Shown before = NowShown();
  EXPECT_FALSE(frame.OpenSavedFile(dir / "bad.csv"));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].toStdString(), expected->text);
  EXPECT_NE(expected->text.find("bad.csv, line "), std::string::npos);
  EXPECT_TRUE(NowShown() == before);
}

}  // namespace
}  // namespace nivarel::app
