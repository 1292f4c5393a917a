#include <stdlib.h>

#include <gtest/gtest.h>

#include <QComboBox>

#include "app/main_frame.h"
#include "app/review_view.h"
#include "demo_recording.h"
#include "file_dialog_driver.h"
#include "frame_rig.h"
#include "store/dat_file.h"
#include "store/edits_sidecar.h"
#include "store/file_io.h"
#include "support/file_text.h"
#include "support/run_process.h"

namespace nivarel::app {
namespace {

constexpr int kFrameNight = 6 * 3600;

NightEdits OneExclusion(int start, int end, const std::string& reason) {
  NightEdits edits;
  edits.excluded.push_back({start, end, reason, StampNow()});
  return edits;
}

// The main window over a real recording file, its sidecar beside it and a user data folder of
// the test's own.
class FrameEdits : public ::testing::Test, protected FrameRig {
 protected:
  FrameEdits() {
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    patients.Ensure();
    EXPECT_TRUE(WriteFileReplacing(night, EncodeDatFile(3, samples, "Night")));
  }
  ~FrameEdits() override { ::unsetenv("XDG_DATA_HOME"); }

  CReviewView* Review() {
    frame.ShowReview();
    return qobject_cast<CReviewView*>(frame.activeView());
  }

  SidecarLoad SidecarOf(const std::filesystem::path& recording) const {
    return LoadSidecar(recording, *IdentifyFile(recording), UserDataFolder());
  }

  std::filesystem::path night = dir / "night.dat";
  std::filesystem::path sidecar = dir / "night.dat.nivarel-edits";
  std::vector<SampleRecord> samples = MakeDemoRecording(3, kFrameNight, {2010, 5, 28, 22, 0, 0});
};

// A sidecar the night cannot take is named once when the night opens; the night opens without
// its edits; the file is replaced only when the user says so at the first edit.
TEST_F(FrameEdits, ARefusedSidecarIsNamedOnceAndReplacedOnlyAfterAsking) {
  const auto other = dir / "other.dat";
  ASSERT_TRUE(WriteFileReplacing(
      other,
      EncodeDatFile(3, MakeDemoRecording(3, kFrameNight, {2010, 5, 28, 22, 0, 0}, 7), "Night")));
  ASSERT_EQ(SaveSidecar(other, *IdentifyFile(other), OneExclusion(600, 900, "awake"),
                        UserDataFolder(), false)
                .outcome,
            SidecarSaveOutcome::kSaved);
  const std::string ofOther = testing::FileText(dir / "other.dat.nivarel-edits");
  struct Case {
    const char* what;
    std::string content;
    const char* says;
    bool replace;
  };
  const Case cases[] = {
      {"another recording's", ofOther, "belongs to another recording", false},
      {"a cut-short one", ofOther.substr(0, ofOther.size() - 10), "is damaged", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileReplacing(sidecar, c.content));
    messages.shown.clear();
    messages.asked.clear();
    messages.answers = {c.replace};

    ASSERT_TRUE(frame.OpenSavedFile(night));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].contains(c.says)) << messages.shown[0].toStdString();
    EXPECT_TRUE(messages.shown[0].contains(QString::fromStdString(sidecar.string())));
    EXPECT_EQ(store.g_nSampleCount, kFrameNight);
    EXPECT_EQ(frame.nightEdits().edits(), NightEdits{});
    CReviewView* review = Review();
    ASSERT_NE(review, nullptr);
    frame.ShowTrend();
    review = Review();
    EXPECT_EQ(review->model().night().figures.excludedSeconds, 0);
    EXPECT_EQ(messages.shown.size(), 1u) << "said once, not at every view";

    ASSERT_TRUE(review->SetLightsOffAt(1800));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked[0].contains(c.says));
    EXPECT_TRUE(messages.asked[0].endsWith("Replace it with the edits of this night?"));
    ASSERT_TRUE(review->SetLightsOnAt(19800));
    EXPECT_EQ(messages.asked.size(), 1u) << "asked once";
    EXPECT_EQ(review->model().night().figures.outsidePeriodSeconds, kFrameNight - 18000);
    if (c.replace) {
      const SidecarLoad now = SidecarOf(night);
      EXPECT_EQ(now.state, SidecarState::kApplied);
      EXPECT_EQ(now.edits, frame.nightEdits().edits());
    } else {
      EXPECT_EQ(testing::FileText(sidecar), c.content) << "kept as it was";
    }
    EXPECT_EQ(messages.shown.size(), 1u);
  }
}

// Save Data to a new .dat takes the night's edits along: the new file gets a sidecar of its own,
// matched to its content, that the command line reads; later edits go there.
TEST_F(FrameEdits, SaveDataToANewDatFileCarriesTheEdits) {
  ASSERT_TRUE(frame.OpenSavedFile(night));
  CReviewView* review = Review();
  ASSERT_NE(review, nullptr);
  ASSERT_TRUE(review->SetLightsOffAt(1800));
  review->model().BeginSelection(7200);
  review->model().ExtendSelection(8999);
  review->reasonBox()->setEditText("probe off");
  ASSERT_TRUE(review->ExcludeSelection());
  const NightEdits edits = frame.nightEdits().edits();
  const int analysed = review->model().night().figures.validSeconds;

  const auto copy = dir / "copy.dat";
  ChooseFile(dir / "copy", "(*.dat)");
  frame.OnSaveData();
  EXPECT_TRUE(messages.shown.empty());
  ASSERT_TRUE(std::filesystem::exists(copy));
  const SidecarLoad carried = SidecarOf(copy);
  EXPECT_EQ(carried.state, SidecarState::kApplied);
  EXPECT_EQ(carried.path, dir / "copy.dat.nivarel-edits");
  EXPECT_EQ(carried.edits, edits);

  const auto listed = testing::RunProcess({NIVAREL_CLI, "edits", copy.string()}, dir.path());
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("lights off: 22:30:00"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("probe off"), std::string::npos) << listed.out;
  const auto analyse = testing::RunProcess({NIVAREL_CLI, "analyse", copy.string()}, dir.path());
  ASSERT_EQ(analyse.exitCode, 0) << analyse.err;
  EXPECT_NE(analyse.out.find("\"validSeconds\":" + std::to_string(analysed)), std::string::npos)
      << analyse.out;

  // The night on display is now the new file: an undo changes its sidecar, not the first one's.
  review->Undo();
  EXPECT_TRUE(SidecarOf(copy).edits.excluded.empty());
  EXPECT_EQ(SidecarOf(night).edits, edits);
}

}  // namespace
}  // namespace nivarel::app
