#include <stdlib.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>

#include "analysis/clinical_figures.h"
#include "app/review_view.h"
#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

constexpr int kEditNight = 6 * 3600;

// The recording with the seconds of `spans` made missing, as a finger out would leave them.
std::vector<SampleRecord> WithMissing(std::vector<SampleRecord> samples,
                                      const std::vector<SecondSpan>& spans) {
  for (const SecondSpan& s : spans) {
    for (int i = s.begin; i < s.end; ++i) {
      samples[static_cast<std::size_t>(i)].bySpo2 = 127;
      samples[static_cast<std::size_t>(i)].byPulseRate = 255;
    }
  }
  return samples;
}

std::unique_ptr<RecordingStore> StoreWith(const std::vector<SampleRecord>& samples) {
  auto store = std::make_unique<RecordingStore>();
  store->ReplaceSamples(samples);
  return store;
}

// The figures that decide a night: they must be those of the edited seconds exactly.
void ExpectSameFigures(const ClinicalFigures& got, const ClinicalFigures& expected) {
  EXPECT_EQ(got.validSeconds, expected.validSeconds);
  EXPECT_EQ(got.odi3Events, expected.odi3Events);
  EXPECT_DOUBLE_EQ(got.odi3, expected.odi3);
  EXPECT_DOUBLE_EQ(got.below90Share, expected.below90Share);
  EXPECT_EQ(got.spo2Nadir, expected.spo2Nadir);
  EXPECT_DOUBLE_EQ(got.desaturationBurden, expected.desaturationBurden);
}

// The Review page over a real recording file with its own sidecar and user data folder.
class ReviewEditsTest : public ::testing::Test {
 protected:
  ReviewEditsTest() {
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    EXPECT_TRUE(WriteFileReplacing(night, EncodeDatFile(3, samples, "Night")));
    session = NightEditSession::Open(night, dir / "data");
    view.resize(1400, 900);
    view.SetNightEdits(session);
    view.show();
    view.canvas()->grab();
  }
  ~ReviewEditsTest() override { ::unsetenv("XDG_DATA_HOME"); }

  QPoint AtSecond(int second) const {
    const views::ReviewLayout& l = view.model().layout();
    return {views::ColumnOfSecond(l.spo2Plot, view.model().window(), second),
            (l.spo2Plot.top + l.spo2Plot.bottom) / 2};
  }

  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view.canvas()->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(view.canvas(), &event);
  }

  void Drag(int from, int to) {
    Mouse(QEvent::MouseButtonPress, AtSecond(from), Qt::LeftButton);
    Mouse(QEvent::MouseMove, AtSecond((from + to) / 2), Qt::LeftButton);
    Mouse(QEvent::MouseMove, AtSecond(to), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, AtSecond(to), Qt::NoButton);
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view.canvas(), &event);
  }

  const ClinicalFigures& Figures() const { return view.model().night().figures; }

  testing::TempDir dir;
  std::filesystem::path night = dir / "night.dat";
  std::vector<SampleRecord> samples = MakeDemoRecording(3, kEditNight, {2010, 5, 28, 22, 0, 0});
  Settings settings{dir / "Nivarel.ini"};
  std::unique_ptr<RecordingStore> store = StoreWith(samples);
  NightEditSession session;
  CReviewView view{*store, settings};
};

TEST_F(ReviewEditsTest, ADragSelectedStretchExcludedCountsAsTheSameSecondsMissing) {
  const ClinicalFigures before = Figures();
  Drag(7200, 9000);
  const std::optional<SecondSpan> selected = view.model().selection();
  ASSERT_TRUE(selected);
  const int column = kEditNight / view.model().layout().Columns() + 1;  // seconds a column
  EXPECT_NEAR(selected->begin, 7200, column);
  EXPECT_NEAR(selected->end, 9000, 2 * column);
  view.reasonBox()->setEditText("probe half off");
  Key(Qt::Key_X);

  ExpectSameFigures(Figures(), ComputeClinicalFigures(WithMissing(samples, {*selected})));
  EXPECT_NE(Figures().validSeconds, before.validSeconds);
  EXPECT_EQ(Figures().excludedSeconds, selected->Length());
  EXPECT_FALSE(view.model().selection());
  ASSERT_EQ(view.editsList()->rowCount(), 1);
  EXPECT_EQ(view.editsList()->item(0, 3)->text(), "probe half off");
  EXPECT_EQ(view.editsList()->item(0, 2)->text(),
            QString::fromStdString(views::DurationText(selected->Length())));

  // The command line reads what the viewer wrote.
  const auto analyse = testing::RunProcess({NIVAREL_CLI, "analyse", night.string()}, dir.path());
  ASSERT_EQ(analyse.exitCode, 0) << analyse.err;
  EXPECT_NE(analyse.out.find("\"validSeconds\":" + std::to_string(Figures().validSeconds)),
            std::string::npos);
  EXPECT_NE(analyse.out.find("\"reason\":\"probe half off\""), std::string::npos) << analyse.out;

  // Including the middle of it again leaves two stretches.
  Drag(selected->begin + 600, selected->begin + 900);
  const std::optional<SecondSpan> middle = view.model().selection();
  ASSERT_TRUE(middle);
  Key(Qt::Key_I);
  EXPECT_EQ(view.editsList()->rowCount(), 2);
  ExpectSameFigures(
      Figures(), ComputeClinicalFigures(WithMissing(
                     samples, {{selected->begin, middle->begin}, {middle->end, selected->end}})));
}

TEST_F(ReviewEditsTest, LightsOffAndOnAtThePointerCountAsTheRecordingCutToThem) {
  Mouse(QEvent::MouseMove, AtSecond(1800), Qt::NoButton);
  const int off = *view.model().pointer();
  Key(Qt::Key_BracketLeft);
  Mouse(QEvent::MouseMove, AtSecond(19800), Qt::NoButton);
  const int on = *view.model().pointer();
  Key(Qt::Key_BracketRight);
  ASSERT_TRUE(view.edits().lightsOff && view.edits().lightsOn);
  EXPECT_EQ(view.edits().lightsOff->second, off);
  EXPECT_EQ(view.edits().lightsOn->second, on);
  const std::vector<SampleRecord> cut(samples.begin() + off, samples.begin() + on);
  ExpectSameFigures(Figures(), ComputeClinicalFigures(cut));
  EXPECT_EQ(Figures().outsidePeriodSeconds, kEditNight - (on - off));
  EXPECT_FALSE(view.SetLightsOnAt(off - 10)) << "lights on before lights off";
  EXPECT_EQ(view.editsList()->rowCount(), 2);
  EXPECT_EQ(view.editsList()->item(0, 3)->text(), "Lights off");
}

TEST_F(ReviewEditsTest, UndoAndRedoStepThroughEveryEditAndTheSidecarFollows) {
  const ClinicalFigures none = Figures();
  ASSERT_TRUE(view.SetLightsOffAt(600));
  Drag(3600, 4500);
  Key(Qt::Key_X);
  const ClinicalFigures both = Figures();
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(view.edits().excluded.empty());
  EXPECT_TRUE(view.edits().lightsOff);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.edits(), NightEdits{});
  ExpectSameFigures(Figures(), none);
  EXPECT_EQ(LoadSidecar(night, *IdentifyFile(night), dir / "data").edits, NightEdits{});
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ExpectSameFigures(Figures(), both);
  EXPECT_EQ(LoadSidecar(night, *IdentifyFile(night), dir / "data").edits, view.edits());
  ASSERT_TRUE(view.RemoveEdit(0));  // lights off
  EXPECT_FALSE(view.edits().lightsOff);
  EXPECT_EQ(view.edits().excluded.size(), 1u);
}

TEST_F(ReviewEditsTest, EditsWrittenByTheCommandLineShowInTheViewer) {
  const auto run = testing::RunProcess({NIVAREL_CLI, "edits", night.string(), "--period",
                                        "22:30-03:30", "--exclude", "01:00-01:20:awake"},
                                       dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  NightEditSession reopened = NightEditSession::Open(night, dir / "data");
  view.SetNightEdits(reopened);
  ASSERT_TRUE(view.edits().lightsOff);
  EXPECT_EQ(view.edits().lightsOff->second, 1800);
  EXPECT_EQ(view.edits().lightsOn->second, 19800);
  ASSERT_EQ(view.edits().excluded.size(), 1u);
  EXPECT_EQ(view.editsList()->rowCount(), 3);
  EXPECT_EQ(view.editsList()->item(2, 3)->text(), "awake");
  const std::vector<SampleRecord> cut(samples.begin() + 1800, samples.begin() + 19800);
  ExpectSameFigures(Figures(),
                    ComputeClinicalFigures(WithMissing(cut, {{10800 - 1800, 12000 - 1800}})));
  view.canvas()->grab().save(QString::fromStdString((dir / "edits.png").string()));
  if (const char* keep = std::getenv("NIVAREL_KEEP_SCREENSHOT")) {
    view.canvas()->grab().save(keep);
  }
}

}  // namespace
}  // namespace nivarel::app
