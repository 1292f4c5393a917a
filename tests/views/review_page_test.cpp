#include "views/review_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "recording_canvas.h"
#include "support/motion_night.h"
#include "view_fixtures.h"
#include "views/review_model.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;
using testing::StoreWithSamples;

// A night of `count` seconds from 2010/05/28 22:00:00 with hand-made events.
ReviewNight NightOf(const RecordingStore& store, int count, std::vector<ReviewEvent> events = {}) {
  ReviewNight night;
  night.samples = {store.g_Samples.data(), static_cast<std::size_t>(count)};
  night.clock = ClockOf(night.samples);
  night.events = std::move(events);
  night.prAxis = PulseAxisFor(70, 70);
  night.title = "ReportTitle";
  return night;
}

struct Drawn {
  RecordingCanvas canvas;
  ReviewLayout layout;
};

void Draw(Drawn& drawn, const ReviewNight& night, TimeWindow window, ValueAxis spo2Axis,
          std::optional<int> pointer = {}, std::optional<int> selected = {}) {
  drawn.layout = LayOutReviewPage({0, 0, 1060, 700});
  const ClinicalFigures visible{
      .validSeconds = 1800, .spo2Nadir = 83, .odi3Events = 6, .odi3 = 12.0, .odi4Events = 1};
  ColumnSummaries summaries;
  DrawReviewPage(drawn.canvas, drawn.layout, {night, window, spo2Axis, visible, pointer, selected},
                 summaries);
}

std::vector<Point> PointsIn(const RecordingCanvas& canvas, const Pen& pen) {
  std::vector<Point> points;
  for (const auto* stroke : canvas.StrokesIn(pen.color)) {
    points.insert(points.end(), stroke->points.begin(), stroke->points.end());
  }
  return points;
}

bool HasFill(const RecordingCanvas& canvas, const Rect& rect, Color color) {
  return std::any_of(canvas.fills.begin(), canvas.fills.end(),
                     [&](const auto& f) { return f.rect == rect && f.color == color; });
}

// Whether the figures panel shows `head`: on one line, or on two in one column (the first line
// ending where the head breaks, at a space or after a '+').
bool ShowsHead(const RecordingCanvas& canvas, std::string_view head) {
  if (!canvas.TextsEqualTo(head).empty()) return true;
  for (const auto& first : canvas.texts) {
    for (const auto& second : canvas.texts) {
      const bool below = first.box.left == second.box.left && first.box.bottom == second.box.top;
      const bool joined = first.text + " " + second.text == head ||
                          (first.text.ends_with('+') && first.text + second.text == head);
      if (below && joined) return true;
    }
  }
  return false;
}

TEST(ReviewPage, MissingReadingsBreakTheCurveOverAGreyBandAndNeverDropToZero) {
  auto store = StoreWithSamples(1000);
  for (int s = 100; s < 200; ++s) store->g_Samples[static_cast<std::size_t>(s)].bySpo2 = 0;
  for (int s = 600; s < 650; ++s) store->g_Samples[static_cast<std::size_t>(s)].bySpo2 = 127;
  const ReviewNight night = NightOf(*store, 1000);
  Drawn drawn;
  const ValueAxis classic = Spo2AxisFor(Spo2AxisChoice::kClassic, 0);
  Draw(drawn, night, {0, 1000}, classic);
  const Rect& plot = drawn.layout.spo2Plot;

  const auto curves = drawn.canvas.StrokesIn(style::kReviewSpo2Pen.color);
  ASSERT_EQ(curves.size(), 3u);
  const int row95 = ValueRow(classic, plot, 95);
  for (const Point& p : PointsIn(drawn.canvas, style::kReviewSpo2Pen)) EXPECT_EQ(p.y, row95);
  const TimeWindow window{0, 1000};
  EXPECT_EQ(curves[0]->points.back().x, ColumnOfSecond(plot, window, 100) - 1);
  EXPECT_EQ(curves[1]->points.front().x, ColumnOfSecond(plot, window, 200));
  EXPECT_TRUE(HasFill(
      drawn.canvas,
      {ColumnOfSecond(plot, window, 100), plot.top, ColumnOfSecond(plot, window, 200), plot.bottom},
      style::kMissingBand));
  EXPECT_TRUE(HasFill(
      drawn.canvas,
      {ColumnOfSecond(plot, window, 600), plot.top, ColumnOfSecond(plot, window, 650), plot.bottom},
      style::kMissingBand));
  // The pulse rate was read throughout: one unbroken curve, no band on its plot.
  EXPECT_EQ(drawn.canvas.StrokesIn(style::kReviewPrPen.color).size(), 1u);
  for (const auto& fill : drawn.canvas.fills) {
    if (fill.color == style::kMissingBand) {
      EXPECT_NE(fill.rect.top, drawn.layout.prPlot.top);
    }
  }
}

// Readings from 1 to 49 % are drawn, not shown as missing: the automatic axis reaches down to
// them and the range below 50 is tinted and marked as not analysed; the readout says so too.
TEST(ReviewPage, ReadingsBelow50AreDrawnOutsideTheAnalysedRange) {
  auto store = StoreWithSamples(1000);
  for (int s = 300; s < 340; ++s) store->g_Samples[static_cast<std::size_t>(s)].bySpo2 = 32;
  ReviewNight night = NightOf(*store, 1000);
  night.lowestBelow50 = 32;
  night.figures.spo2Nadir = 95;
  const ValueAxis axis = Spo2AxisFor(Spo2AxisChoice::kAutomatic, night.LowestDrawn());
  EXPECT_LE(axis.low, 32);
  Drawn drawn;
  Draw(drawn, night, {0, 1000}, axis);
  const Rect& plot = drawn.layout.spo2Plot;
  EXPECT_EQ(drawn.canvas.StrokesIn(style::kReviewSpo2Pen.color).size(), 1u) << "no break";
  const std::vector<Point> points = PointsIn(drawn.canvas, style::kReviewSpo2Pen);
  EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                          [&](Point p) { return p.y == ValueRow(axis, plot, 32); }));
  for (const auto& fill : drawn.canvas.fills) EXPECT_NE(fill.color, style::kMissingBand);
  EXPECT_TRUE(HasFill(drawn.canvas, {plot.left, ValueRow(axis, plot, 50), plot.right, plot.bottom},
                      style::kOutsideRangeBand));
  EXPECT_TRUE(std::any_of(drawn.canvas.texts.begin(), drawn.canvas.texts.end(),
                          [](const auto& t) { return t.text == "below 50 %: not analysed"; }));
  EXPECT_EQ(ReadoutText(night, 310),
            "22:05:10 (+0:05:10)  SpO2 32 % (below 50, not analysed)  PR 70 bpm");
}

TEST(ReviewPage, ASingleSecondsDipShowsAtTheWholeNightZoom) {
  auto store = StoreWithSamples(29520);
  store->g_Samples[17001].bySpo2 = 81;
  const ReviewNight night = NightOf(*store, 29520);
  Drawn drawn;
  const ValueAxis axis = Spo2AxisFor(Spo2AxisChoice::kAutomatic, 81);
  Draw(drawn, night, {0, 29520}, axis);
  const std::vector<Point> points = PointsIn(drawn.canvas, style::kReviewSpo2Pen);
  const auto lowest =
      std::max_element(points.begin(), points.end(), [](Point a, Point b) { return a.y < b.y; });
  ASSERT_NE(lowest, points.end());
  EXPECT_EQ(lowest->y, ValueRow(axis, drawn.layout.spo2Plot, 81));
  EXPECT_EQ(lowest->x, ColumnOfSecond(drawn.layout.spo2Plot, {0, 29520}, 17001));
}

TEST(ReviewPage, EventsAreShadedOnTheirPlotAndTheSelectedOneStandsOut) {
  const auto store = StoreWithSamples(3600);
  const ReviewNight night = NightOf(*store, 3600,
                                    {{ReviewEvent::Kind::kDesaturation, 600, 30, 5, 90},
                                     {ReviewEvent::Kind::kPulseRise, 900, 12, 15, 85},
                                     {ReviewEvent::Kind::kDesaturation, 1500, 20, 4, 91}});
  Drawn drawn;
  const TimeWindow window{0, 3600};
  Draw(drawn, night, window, {80, 100, 5}, std::nullopt, 2);
  const ReviewLayout& l = drawn.layout;
  const auto span = [&](const Rect& plot, int start, int duration) {
    return Rect{ColumnOfSecond(plot, window, start), plot.top,
                ColumnOfSecond(plot, window, start + duration), plot.bottom};
  };
  EXPECT_TRUE(HasFill(drawn.canvas, span(l.spo2Plot, 600, 30), style::kDesaturationShade));
  EXPECT_TRUE(HasFill(drawn.canvas, span(l.spo2Plot, 1500, 20), style::kSelectedDesaturationShade));
  EXPECT_TRUE(HasFill(drawn.canvas, span(l.prPlot, 900, 12), style::kPulseEventShade));
  EXPECT_FALSE(HasFill(drawn.canvas, span(l.prPlot, 600, 30), style::kDesaturationShade));
  // Desaturations are marked on the overview too.
  int marks = 0;
  for (const auto* stroke : drawn.canvas.StrokesIn(style::kOverviewEventPen.color)) {
    marks += stroke->points.front().y == l.overview.top;
  }
  EXPECT_EQ(marks, 2);
}

TEST(ReviewPage, PointerHeaderAndFiguresTellWhatIsShown) {
  auto store = StoreWithSamples(29520);
  store->g_Samples[1000].bySpo2 = 93;
  store->g_Samples[1000].byPulseRate = 64;
  ReviewNight night = NightOf(*store, 29520);
  night.figures.spo2Nadir = 79;
  night.figures.validSeconds = 29520;
  Drawn drawn;
  Draw(drawn, night, {840, 1800}, {75, 100, 5}, 1000);
  const auto& c = drawn.canvas;
  EXPECT_EQ(c.TextsEqualTo("22:14\u201322:44 of 8 h 12 min").size(), 1u);
  EXPECT_EQ(c.TextsEqualTo("ReportTitle").size(), 1u);
  EXPECT_EQ(c.TextsEqualTo("22:16:40 (+0:16:40)  SpO2 93 %  PR 64 bpm").size(), 1u);
  const int x = ColumnOfSecond(drawn.layout.spo2Plot, {840, 1800}, 1000);
  EXPECT_EQ(c.StrokesIn(style::kPointerPen.color).size(), 2u);
  for (const auto* line : c.StrokesIn(style::kPointerPen.color)) EXPECT_EQ(line->points[0].x, x);
  for (const char* text :
       {"Whole night", "Visible span", "79", "83", "6 events", "1 event", "30 min", "8 h 12 min"}) {
    EXPECT_FALSE(c.TextsEqualTo(text).empty()) << text;
  }
  for (const char* head : {"SpO2 nadir %", "<50 % not analysed", "ODI3 /h"}) {
    EXPECT_TRUE(ShowsHead(c, head)) << head;
  }
  // Ticks every five minutes on the half hour shown, on whole clock minutes.
  EXPECT_EQ(c.TextsEqualTo("22:15").size(), 1u);
  EXPECT_EQ(c.TextsEqualTo("22:40").size(), 1u);
}

// The motion night of the phone-app fixture, as the Review page prepares it from the store.
struct MotionReview {
  std::unique_ptr<RecordingStore> store =
      StoreWithSamples(::nivarel::testing::MotionNight::kSeconds);
  std::vector<std::uint8_t> motion;

  MotionReview() {
    const auto spo2 = ::nivarel::testing::MotionNight::Spo2();
    for (std::size_t s = 0; s < spo2.size(); ++s) {
      store->g_Samples[s].bySpo2 = static_cast<std::uint8_t>(spo2[s]);
    }
    for (const int level : ::nivarel::testing::MotionNight::Motion()) {
      motion.push_back(static_cast<std::uint8_t>(level));
    }
  }

  ReviewModel Model(bool withMotion) const {
    const std::span<const SampleRecord> samples(store->g_Samples.data(), motion.size());
    return ReviewModel(
        PrepareReviewNight(samples, "ReportTitle", {},
                           withMotion ? std::span(motion) : std::span<const std::uint8_t>{}),
        Spo2AxisChoice::kAutomatic);
  }
};

TEST(ReviewPage, ANightWithMotionDrawsItsLevelsInAStripUnderThePulsePlot) {
  using ::nivarel::testing::MotionNight;
  const MotionReview fixture;
  ReviewModel model = fixture.Model(true);
  RecordingCanvas canvas;
  model.Paint(canvas, {0, 0, 1060, 700});
  const ReviewLayout& l = model.layout();
  const Rect& strip = l.motionPlot;
  ASSERT_GT(strip.Height(), 10);
  EXPECT_GT(strip.top, l.prPlot.bottom);
  EXPECT_EQ(canvas.TextsEqualTo("Motion").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo(std::to_string(MotionNight::kLoneMotionLevel)).size(), 1u)
      << "the top of the strip's scale is the night's highest level";

  // One bar a column with movement, from the bottom up to its level on that scale.
  const TimeWindow night{0, MotionNight::kSeconds};
  const ValueAxis scale{0, MotionNight::kLoneMotionLevel, 1};
  std::map<int, int> barTops;
  for (const auto* bar : canvas.StrokesIn(style::kMotionPen.color)) {
    ASSERT_EQ(bar->points.size(), 2u);
    EXPECT_EQ(bar->points[0].x, bar->points[1].x);
    EXPECT_EQ(bar->points[0].y, strip.bottom - 1);
    barTops[bar->points[0].x] = bar->points[1].y;
  }
  const int before = ColumnOfSecond(strip, night, MotionNight::kMotionBeforeFirstDip);
  EXPECT_EQ(barTops[before], ValueRow(scale, strip, 12));
  const int lone = ColumnOfSecond(strip, night, MotionNight::kLoneMotionSecond + 2);
  EXPECT_EQ(barTops[lone], strip.top);
  const int still = ColumnOfSecond(strip, night, 100);
  EXPECT_EQ(barTops.count(still), 0u);
  // Columns of the dips are shaded on the strip as on the plots, so motion in one shows.
  EXPECT_TRUE(std::any_of(canvas.fills.begin(), canvas.fills.end(), [&](const auto& f) {
    return f.rect.top == strip.top && f.rect.bottom == strip.bottom &&
           f.color == style::kDesaturationShade;
  }));
  // The figures panel counts the desaturations with motion, of all the night's desaturations.
  EXPECT_TRUE(ShowsHead(canvas, "Desat.+motion"));
  EXPECT_EQ(canvas.TextsEqualTo("1 of 2").size(), 2u) << "whole night and visible span";
}

// Ten minutes at 96 with one dip to 90 from second kOneDip (a desaturation from second 302, as
// the night's figures check).
constexpr int kTenMinutes = 600;
constexpr int kOneDip = 300;

std::unique_ptr<RecordingStore> TenMinutesWithOneDip() {
  auto store = StoreWithSamples(kTenMinutes);
  const std::vector<int> dip = {95, 94, 93, 92, 91, 90, 90, 90, 90, 90,
                                90, 90, 90, 90, 90, 90, 90, 92, 94, 96};
  for (int s = 0; s < kTenMinutes; ++s) {
    const bool inDip = s >= kOneDip && s < kOneDip + static_cast<int>(dip.size());
    store->g_Samples[s].bySpo2 = static_cast<std::uint8_t>(inDip ? dip[s - kOneDip] : 96);
  }
  return store;
}

// The visible span counts motion by the whole night's rule and events: a movement in the ten
// seconds before a dip counts for it when the window begins after the movement, and a dip at the
// window's left edge counts though the window alone holds too little of its baseline to find it.
// TenMinutesWithOneDip with one movement.
TEST(ReviewPage, TheVisibleSpanCountsMotionJustBeforeTheWindowsFirstSecond) {
  const auto store = TenMinutesWithOneDip();
  const std::span<const SampleRecord> samples(store->g_Samples.data(), kTenMinutes);
  const struct {
    int moved;  // the second of the one movement
    int first;  // the window's first second
    std::string nightCell;
    std::string spanCell;
  } cases[] = {
      {kOneDip - 5, kOneDip - 2, "1 of 1", "1 of 1"},  // within the lead, before the window
      {kOneDip - 8, kOneDip + 5, "1 of 1",
       "1 of 1"},  // the lead's first second; the dip half shown
      {kOneDip - 9, kOneDip - 2, "0 of 1", "0 of 1"},   // just before the lead
      {kOneDip - 5, kOneDip + 30, "1 of 1", "0 of 0"},  // the window after the dip
      {kOneDip - 5, 0, "1 of 1", "1 of 1"},             // the whole night shown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moved);
    SCOPED_TRACE(c.first);
    std::vector<std::uint8_t> motion(kTenMinutes, 0);
    motion[c.moved] = 40;
    ReviewModel model(PrepareReviewNight(samples, "ReportTitle", {}, motion),
                      Spo2AxisChoice::kAutomatic);
    ASSERT_EQ(model.night().events.size(), 1u);
    ASSERT_EQ(model.night().events[0].start, kOneDip + 2);
    model.SetWindow({c.first, c.first == 0 ? kTenMinutes : 120});
    ASSERT_EQ(model.window().first, c.first);
    RecordingCanvas canvas;
    model.Paint(canvas, {0, 0, 1060, 700});
    if (c.nightCell == c.spanCell) {
      EXPECT_EQ(canvas.TextsEqualTo(c.nightCell).size(), 2u);
    } else {
      EXPECT_EQ(canvas.TextsEqualTo(c.nightCell).size(), 1u);
      EXPECT_EQ(canvas.TextsEqualTo(c.spanCell).size(), 1u);
    }
  }
  // A night without motion has no share for any span.
  const ReviewNight still = PrepareReviewNight(samples, "ReportTitle", {});
  EXPECT_FALSE(VisibleSpanFigures(still, {kOneDip - 2, 120}).desaturationsWithMotion.has_value());
}

// The span's ODI cells count the dip the page shades at the window's left edge, as its motion
// cell does: one row, one list of events. TenMinutesWithOneDip without movement.
TEST(ReviewPage, TheVisibleSpansEventCellsCountTheShadedDipAtTheWindowsLeftEdge) {
  const auto store = TenMinutesWithOneDip();
  const std::span<const SampleRecord> samples(store->g_Samples.data(), kTenMinutes);
  const std::vector<std::uint8_t> motion(kTenMinutes, 0);
  const struct {
    int first;
    std::string spanOdiCell;
    std::string spanMotionCell;
  } cases[] = {
      {kOneDip - 2, "1 event", "0 of 1"},     // the dip whole in the window's first seconds
      {kOneDip + 5, "1 event", "0 of 1"},     // the dip half shown
      {kOneDip + 30, "0 events", "0 of 0"},   // the window after the dip
      {kOneDip - 130, "0 events", "0 of 0"},  // the window before it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ReviewModel model(PrepareReviewNight(samples, "ReportTitle", {}, motion),
                      Spo2AxisChoice::kAutomatic);
    model.SetWindow({c.first, 120});
    ASSERT_EQ(model.window().first, c.first);
    RecordingCanvas canvas;
    model.Paint(canvas, {0, 0, 1060, 700});
    // The whole night's ODI3 and ODI4 read "1 event" (a night under an hour gives counts).
    const std::size_t nightOdiCells = 2;
    const std::size_t spanOdiCells = 2;
    if (c.spanOdiCell == "1 event") {
      EXPECT_EQ(canvas.TextsEqualTo("1 event").size(), nightOdiCells + spanOdiCells);
    } else {
      EXPECT_EQ(canvas.TextsEqualTo("1 event").size(), nightOdiCells);
      EXPECT_EQ(canvas.TextsEqualTo(c.spanOdiCell).size(), spanOdiCells);
    }
    EXPECT_EQ(canvas.TextsEqualTo(c.spanMotionCell).size(), c.spanMotionCell == "0 of 1" ? 2u : 1u);
  }
}

// Two hours at 96: dips by 6 points at 1000, 3000 and 5000 and one by 3 at 4000, pulse rises at
// 2000 and 3004, the seconds from 6000 to 6600 excluded. A span's events are the night's that
// reach into it, its rates per hour of its own analysed valid time.
TEST(ReviewPage, TheVisibleSpansRatesAreTheNightsEventsPerHourOfTheSpansValidTime) {
  constexpr int kSeconds = 7200;
  const auto store = StoreWithSamples(kSeconds);
  const std::vector<int> deep = {95, 94, 93, 92, 91, 90, 90, 90, 90, 90,
                                 90, 90, 90, 90, 90, 90, 90, 92, 94, 96};
  const std::vector<int> shallow = {95, 94, 93, 93, 93, 93, 93, 93, 93, 93,
                                    93, 93, 93, 93, 93, 93, 93, 94, 95, 96};
  for (int s = 0; s < kSeconds; ++s) store->g_Samples[s].bySpo2 = 96;
  const auto lay = [&](int from, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      store->g_Samples[from + static_cast<int>(i)].bySpo2 = static_cast<std::uint8_t>(values[i]);
    }
  };
  for (const int from : {1000, 3000, 5000}) lay(from, deep);
  lay(4000, shallow);
  for (const int from : {2000, 3004}) {
    for (int s = from; s < from + 10; ++s) store->g_Samples[s].byPulseRate = 80;
  }
  NightEdits edits;
  ASSERT_TRUE(ExcludeStretch(edits, 6000, 6600, "probe off", {"2010-05-29 07:00", "tech"}));
  const ReviewNight night = PrepareReviewNight(
      {store->g_Samples.data(), static_cast<std::size_t>(kSeconds)}, "ReportTitle", edits);
  ASSERT_EQ(night.figures.odi3Events, 4);
  ASSERT_EQ(night.figures.odi4Events, 3);
  ASSERT_EQ(night.figures.pulseRiseEvents, 2);

  // The whole night as a span gives the whole night's event figures.
  const ClinicalFigures whole = VisibleSpanFigures(night, {0, kSeconds});
  const ClinicalFigures& n = night.figures;
  EXPECT_EQ(std::tie(whole.validSeconds, whole.odi3Events, whole.odi4Events, whole.longFalls,
                     whole.pulseRiseEvents),
            std::tie(n.validSeconds, n.odi3Events, n.odi4Events, n.longFalls, n.pulseRiseEvents));
  EXPECT_DOUBLE_EQ(whole.odi3, n.odi3);
  EXPECT_DOUBLE_EQ(whole.odi4, n.odi4);
  EXPECT_DOUBLE_EQ(whole.pulseRiseIndex, n.pulseRiseIndex);

  // An hour from inside the dip and the rise at 3000: both reach into it though it holds none
  // of their baseline; 600 of its seconds are excluded.
  const ClinicalFigures span = VisibleSpanFigures(night, {3005, 3600});
  EXPECT_EQ(span.validSeconds, 3000);
  EXPECT_EQ(span.odi3Events, 3);
  EXPECT_EQ(span.odi4Events, 2);
  EXPECT_EQ(span.pulseRiseEvents, 1);
  EXPECT_DOUBLE_EQ(span.odi3, 3.6);
  EXPECT_DOUBLE_EQ(span.odi4, 2.4);
  EXPECT_DOUBLE_EQ(span.pulseRiseIndex, 1.2);
  EXPECT_FALSE(span.desaturationsWithMotion.has_value());
}

TEST(ReviewPage, ANightWithoutMotionHasNoStripAndNoMotionFigure) {
  const MotionReview fixture;
  ReviewModel model = fixture.Model(false);
  RecordingCanvas canvas;
  model.Paint(canvas, {0, 0, 1060, 700});
  EXPECT_EQ(model.layout().motionPlot, Rect{});
  EXPECT_TRUE(canvas.StrokesIn(style::kMotionPen.color).empty());
  EXPECT_TRUE(canvas.TextsEqualTo("Motion").empty());
  EXPECT_FALSE(ShowsHead(canvas, "Desat.+motion"));
  // The plots take the room the strip would have had.
  EXPECT_EQ(model.layout().prPlot.bottom, model.layout().timeAxis.top);
}

TEST(ReviewPage, AnEmptyRecordingDrawsOnlyTheBackground) {
  const auto store = StoreWithSamples(0);
  const ReviewNight night = NightOf(*store, 0);
  Drawn drawn;
  Draw(drawn, night, {0, 1}, {90, 100, 2});
  EXPECT_EQ(drawn.canvas.fills.size(), 1u);
  EXPECT_TRUE(drawn.canvas.strokes.empty());
}

TEST(ReviewReadout, ValuesOrNoReading) {
  auto store = StoreWithSamples(10);
  store->g_Samples[3].bySpo2 = 127;
  store->g_Samples[4].bySpo2 = 0;
  store->g_Samples[4].byPulseRate = 0;
  store->g_Samples[5].byPulseRate = 255;
  const ReviewNight night = NightOf(*store, 10);
  EXPECT_EQ(ReadoutText(night, 2), "22:00:02 (+0:00:02)  SpO2 95 %  PR 70 bpm");
  EXPECT_EQ(ReadoutText(night, 3), "22:00:03 (+0:00:03)  SpO2 no reading  PR 70 bpm");
  EXPECT_EQ(ReadoutText(night, 4), "22:00:04 (+0:00:04)  no reading");
  EXPECT_EQ(ReadoutText(night, 5), "22:00:05 (+0:00:05)  SpO2 95 %  PR no reading");
  EXPECT_EQ(SpanText(night, {0, 10}), "22:00:00\u201322:00:10 of 10 s");
}

TEST(ReviewEvents, MergedByStartAndSteppedWithNAndP) {
  const std::vector<Desaturation> desaturations = {{100, 20, 96, 91, 5, 0.0},
                                                   {500, 15, 95, 91, 4, 0.0}};
  const std::vector<PulseRise> pulse = {{300, 9, 66, 80, 14}, {500, 8, 60, 75, 15}};
  const std::vector<ReviewEvent> events = MergeEvents(desaturations, pulse);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], (ReviewEvent{ReviewEvent::Kind::kDesaturation, 100, 20, 5, 91}));
  EXPECT_EQ(events[1], (ReviewEvent{ReviewEvent::Kind::kPulseRise, 300, 9, 14, 80}));
  EXPECT_EQ(events[2].kind, ReviewEvent::Kind::kDesaturation);
  EXPECT_EQ(events[3].kind, ReviewEvent::Kind::kPulseRise);
  // A desaturation of more than two minutes is a long fall.
  const std::vector<Desaturation> long_ = {{100, 121, 96, 90, 6, 0.0}};
  EXPECT_EQ(MergeEvents(long_, {})[0].kind, ReviewEvent::Kind::kLongFall);
  EXPECT_EQ(EventKindText(ReviewEvent::Kind::kLongFall), "Long fall");

  EXPECT_EQ(SteppedEvent(events, std::nullopt, 200, true), 1);
  EXPECT_EQ(SteppedEvent(events, std::nullopt, 200, false), 0);
  EXPECT_EQ(SteppedEvent(events, std::nullopt, 100, false), std::nullopt);
  EXPECT_EQ(SteppedEvent(events, std::nullopt, 500, true), std::nullopt);
  EXPECT_EQ(SteppedEvent(events, 1, 0, true), 2);
  EXPECT_EQ(SteppedEvent(events, 3, 0, true), std::nullopt);
  EXPECT_EQ(SteppedEvent(events, 0, 0, false), std::nullopt);
}

}  // namespace
}  // namespace nivarel::views
