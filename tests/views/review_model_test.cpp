#include "views/review_model.h"

#include <gtest/gtest.h>

#include "recording_canvas.h"
#include "view_fixtures.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;
using testing::StoreWithSamples;

constexpr int kNight = 8 * 3600 + 12 * 60;

ReviewNight NightWithEvents(const RecordingStore& store) {
  ReviewNight night;
  night.samples = {store.g_Samples.data(), static_cast<std::size_t>(kNight)};
  night.clock = ClockOf(night.samples);
  night.events = {{ReviewEvent::Kind::kDesaturation, 3000, 40, 5, 90},
                  {ReviewEvent::Kind::kPulseRise, 9000, 10, 12, 58},
                  {ReviewEvent::Kind::kDesaturation, 20000, 25, 4, 91}};
  night.figures.spo2Nadir = 84;
  return night;
}

// A night with only the placeholder title is headed by its file's name; its own title, or no
// file (a download), keeps the title it has.
TEST(ReviewTitle, APlaceholderTitleGivesWayToTheFileName) {
  const struct {
    std::string title;
    std::string fileName;
    std::string patient;
    std::string night;
    std::string review;
  } cases[] = {
      {"ReportTitle", "ring.csv", "", "ring.csv", "ring.csv"},
      {"ReportTitle", "lab.edf", "Smith", "lab.edf", "lab.edf   Smith"},
      {"Night one", "night.dat", "", "Night one", "Night one"},
      {"ReportTitle", "", "", "ReportTitle", "ReportTitle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + " / " + c.fileName);
    RecordingStore store;
    store.g_strReportTitle = c.title;
    SetFieldText(store.g_Patient.szName, c.patient);
    EXPECT_EQ(NightTitle(store, c.fileName), c.night);
    EXPECT_EQ(ReviewTitle(store, c.fileName), c.review);
  }
}

TEST(ReviewModelTest, OpensOnTheWholeNightAndZoomsStepByStepAroundAnAnchor) {
  const auto store = StoreWithSamples(kNight);
  ReviewModel model(NightWithEvents(*store), Spo2AxisChoice::kAutomatic);
  EXPECT_EQ(model.window(), (TimeWindow{0, kNight}));
  EXPECT_EQ(model.zoomStep(), 7);
  model.ZoomIn(kNight / 2);
  EXPECT_EQ(model.window().span, 14400);
  for (int i = 0; i < 10; ++i) model.ZoomIn(10000);
  EXPECT_EQ(model.window().span, 120);
  EXPECT_EQ(model.zoomStep(), 0);
  EXPECT_LE(model.window().first, 10000);
  EXPECT_GT(model.window().End(), 10000);
  for (int i = 0; i < 10; ++i) model.ZoomOut(10000);
  EXPECT_EQ(model.window(), (TimeWindow{0, kNight}));
}

TEST(ReviewModelTest, PagesHomeAndEndStayInsideTheNight) {
  const auto store = StoreWithSamples(kNight);
  ReviewModel model(NightWithEvents(*store), Spo2AxisChoice::kAutomatic);
  model.ZoomToStep(3, 0);
  EXPECT_EQ(model.window(), (TimeWindow{0, 1800}));
  model.PageForward();
  EXPECT_EQ(model.window(), (TimeWindow{1800, 1800}));
  model.PageBack();
  model.PageBack();
  EXPECT_EQ(model.window(), (TimeWindow{0, 1800}));
  model.GoEnd();
  EXPECT_EQ(model.window(), (TimeWindow{kNight - 1800, 1800}));
  model.PageForward();
  EXPECT_EQ(model.window(), (TimeWindow{kNight - 1800, 1800}));
  model.GoHome();
  EXPECT_EQ(model.window().first, 0);
  model.CentreOn(10000);
  EXPECT_EQ(model.window(), (TimeWindow{9100, 1800}));
}

TEST(ReviewModelTest, EventsAreSelectedCentredWholeAndSteppedThrough) {
  const auto store = StoreWithSamples(kNight);
  ReviewModel model(NightWithEvents(*store), Spo2AxisChoice::kAutomatic);
  model.SelectEvent(1);
  EXPECT_EQ(model.selectedEvent(), 1);
  EXPECT_EQ(model.window(), (TimeWindow{8945, 120}));
  EXPECT_TRUE(model.StepEvent(true));
  EXPECT_EQ(model.selectedEvent(), 2);
  EXPECT_EQ(model.window(), (TimeWindow{19952, 120}));
  EXPECT_FALSE(model.StepEvent(true));
  EXPECT_EQ(model.selectedEvent(), 2);
  model.SelectEvent(std::nullopt);
  model.GoHome();
  EXPECT_TRUE(model.StepEvent(true));
  EXPECT_EQ(model.selectedEvent(), 0);
  model.SelectEvent(7);
  EXPECT_EQ(model.selectedEvent(), std::nullopt);
}

TEST(ReviewModelTest, ThePointerAndTheVisibleFiguresFollowTheWindow) {
  auto store = StoreWithSamples(kNight);
  store->g_Samples[100].bySpo2 = 88;
  ReviewModel model(NightWithEvents(*store), Spo2AxisChoice::kAutomatic);
  model.ZoomToStep(0, 0);
  RecordingCanvas canvas;
  model.Paint(canvas, {0, 0, 1000, 700});
  const ReviewLayout& l = model.layout();
  EXPECT_TRUE(model.PointAt(Point{l.spo2Plot.left, l.spo2Plot.top + 3}));
  EXPECT_EQ(model.pointer(), 0);
  EXPECT_FALSE(model.PointAt(Point{l.spo2Plot.left, l.spo2Plot.top + 4}));
  EXPECT_TRUE(model.PointAt(std::nullopt));
  // One lone second is an artefact: no nadir, and no valid second.
  EXPECT_EQ(model.VisibleFigures().spo2Nadir, 95);
  EXPECT_EQ(model.VisibleFigures().validSeconds, 119);
  EXPECT_EQ(model.VisibleFigures().artefactSeconds, 1);
  model.ZoomToStep(7, 0);
  EXPECT_EQ(model.VisibleFigures().validSeconds, kNight - 1);

  EXPECT_EQ(model.Spo2Axis(), (ValueAxis{80, 100, 5}));
  model.SetAxisChoice(Spo2AxisChoice::kClassic);
  EXPECT_EQ(model.Spo2Axis(), (ValueAxis{0, 100, 20}));
}

}  // namespace
}  // namespace nivarel::views
