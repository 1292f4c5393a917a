#include "views/review_layout.h"

#include <gtest/gtest.h>

#include "view_fixtures.h"

namespace nivarel::views {
namespace {

using testing::StoreWithSamples;

constexpr int kEightHours12 = 8 * 3600 + 12 * 60;

TEST(ReviewZoom, StepsShorterThanTheNightThenTheWholeNight) {
  EXPECT_EQ(ZoomSpans(kEightHours12),
            (std::vector<int>{120, 300, 600, 1800, 3600, 7200, 14400, kEightHours12}));
  EXPECT_EQ(ZoomSpans(2700), (std::vector<int>{120, 300, 600, 1800, 2700}));
  EXPECT_EQ(ZoomSpans(120), (std::vector<int>{120}));
  EXPECT_EQ(ZoomSpans(0), (std::vector<int>{1}));

  const std::vector<int> spans = ZoomSpans(kEightHours12);
  EXPECT_EQ(ZoomStepOf(spans, 120), 0);
  EXPECT_EQ(ZoomStepOf(spans, 121), 1);
  EXPECT_EQ(ZoomStepOf(spans, 14400), 6);
  EXPECT_EQ(ZoomStepOf(spans, 100000), 7);
}

TEST(ReviewZoom, TheSecondUnderThePointerKeepsItsPlace) {
  // 5400 lies a quarter into the window; it stays a quarter into the zoomed one.
  EXPECT_EQ(ZoomAround({3600, 7200}, 1800, 5400, kEightHours12), (TimeWindow{4950, 1800}));
  EXPECT_EQ(ZoomAround({4950, 1800}, 7200, 5400, kEightHours12), (TimeWindow{3600, 7200}));
  // Near the end the window stays inside the night.
  EXPECT_EQ(ZoomAround({kEightHours12 - 600, 600}, 3600, kEightHours12 - 1, kEightHours12),
            (TimeWindow{kEightHours12 - 3600, 3600}));
  EXPECT_EQ(ClampWindow({-50, 600}, kEightHours12), (TimeWindow{0, 600}));
  EXPECT_EQ(ClampWindow({100, 90000}, kEightHours12), (TimeWindow{0, kEightHours12}));
  EXPECT_EQ(CentredOn(100, 600, kEightHours12), (TimeWindow{0, 600}));
}

TEST(ReviewZoom, AnEventIsShownWholeWithMarginsAtTheShortestStep) {
  const std::vector<int> spans = ZoomSpans(kEightHours12);
  EXPECT_EQ(WindowShowing(1000, 40, spans, kEightHours12), (TimeWindow{960, 120}));
  // 61 s and half a minute on each side no longer fit two minutes.
  EXPECT_EQ(WindowShowing(1000, 61, spans, kEightHours12), (TimeWindow{880, 300}));
  EXPECT_EQ(WindowShowing(20000, 2000, spans, kEightHours12), (TimeWindow{19200, 3600}));
}

// Every second falls in exactly one column, in order, when there are more seconds than columns.
TEST(ReviewColumns, SecondsArePartitionedAmongTheColumns) {
  for (const auto& [window, columns] : std::vector<std::pair<TimeWindow, int>>{
           {{0, 29520}, 1872}, {{37, 1800}, 997}, {{5, 640}, 640}}) {
    int next = window.first;
    for (int c = 0; c < columns; ++c) {
      const SecondRange r = ColumnSeconds(window, columns, c);
      EXPECT_EQ(r.begin, next);
      EXPECT_GT(r.end, r.begin);
      next = r.end;
    }
    EXPECT_EQ(next, window.End());
  }
}

TEST(ReviewColumns, EverySecondsColumnHoldsIt) {
  const Rect plot{48, 0, 48 + 1000, 100};
  for (const TimeWindow window :
       {TimeWindow{100, 29520}, TimeWindow{0, 1000}, TimeWindow{7, 120}}) {
    for (int s = window.first; s < window.End(); ++s) {
      const int column = ColumnOfSecond(plot, window, s) - plot.left;
      ASSERT_GE(column, 0);
      ASSERT_LT(column, 1000);
      const SecondRange r = ColumnSeconds(window, 1000, column);
      ASSERT_TRUE(r.begin <= s && s < r.end) << "second " << s << " column " << column;
      if (column > 0) {
        ASSERT_LE(ColumnSeconds(window, 1000, column - 1).begin, s);
      }
    }
    EXPECT_EQ(ColumnOfSecond(plot, window, window.End()), plot.right);
  }
}

// A single second's dip anywhere in the longest recording shows in its column at every width.
TEST(ReviewColumns, NoDipIsDroppedBetweenColumns) {
  auto store = StoreWithSamples(kMaxSamples);
  const std::span<const SampleRecord> samples(store->g_Samples.data(), kMaxSamples);
  ColumnSummaries out;
  for (const int width : {997, 1280, 1872}) {
    for (const int dip : {0, 1, 12345, 259201, kMaxSamples - 1}) {
      store->g_Samples[static_cast<std::size_t>(dip)].bySpo2 = 71;
      store->g_Samples[static_cast<std::size_t>(dip)].byPulseRate = 31;
      SummariseColumns(samples, {0, kMaxSamples}, width, out);
      ASSERT_EQ(out.spo2.size(), static_cast<std::size_t>(width));
      ASSERT_EQ(out.pr.size(), static_cast<std::size_t>(width));
      const Rect plot{0, 0, width, 100};
      const auto column = static_cast<std::size_t>(ColumnOfSecond(plot, {0, kMaxSamples}, dip));
      EXPECT_EQ(out.spo2[column], (ColumnRange{71, 95, true, false})) << width << " " << dip;
      EXPECT_EQ(out.pr[column], (ColumnRange{31, 70, true, false}));
      int lows = 0;
      for (const ColumnRange& r : out.spo2) lows += r.low == 71;
      EXPECT_EQ(lows, 1);
      store->g_Samples[static_cast<std::size_t>(dip)].bySpo2 = 95;
      store->g_Samples[static_cast<std::size_t>(dip)].byPulseRate = 70;
    }
  }
}

TEST(ReviewColumns, MissingReadingsAreMarkedAndLeftOutOfTheRange) {
  auto store = StoreWithSamples(40);
  for (int s = 10; s < 20; ++s) store->g_Samples[static_cast<std::size_t>(s)].bySpo2 = 0;
  store->g_Samples[25].bySpo2 = 127;
  store->g_Samples[26].byPulseRate = 255;
  ColumnSummaries out;
  SummariseColumns({store->g_Samples.data(), 40}, {0, 40}, 4, out);
  EXPECT_EQ(out.spo2[0], (ColumnRange{95, 95, true, false}));
  EXPECT_EQ(out.spo2[1], (ColumnRange{0, 0, false, true}));
  EXPECT_EQ(out.spo2[2], (ColumnRange{95, 95, true, true}));
  EXPECT_EQ(out.pr[2], (ColumnRange{70, 70, true, true}));
  EXPECT_EQ(out.pr[1], (ColumnRange{70, 70, true, false}));
}

TEST(ReviewAxes, AutomaticSpo2AxisStartsAtARoundValueBelowTheNadir) {
  struct Case {
    int nadir;
    ValueAxis axis;
  };
  for (const Case& c : {Case{84, {80, 100, 5}}, Case{85, {80, 100, 5}}, Case{86, {85, 100, 5}},
                        Case{95, {90, 100, 2}}, Case{100, {90, 100, 2}}, Case{71, {70, 100, 5}},
                        Case{70, {65, 100, 10}}, Case{52, {50, 100, 10}}, Case{0, {90, 100, 2}}}) {
    EXPECT_EQ(Spo2AxisFor(Spo2AxisChoice::kAutomatic, c.nadir), c.axis) << c.nadir;
  }
  EXPECT_EQ(Spo2AxisFor(Spo2AxisChoice::kClassic, 84), (ValueAxis{0, 100, 20}));
}

TEST(ReviewAxes, PulseAxisSpansTheNightWithRoomAround) {
  EXPECT_EQ(PulseAxisFor(70, 70), (ValueAxis{50, 90, 10}));
  EXPECT_EQ(PulseAxisFor(45, 130), (ValueAxis{40, 140, 20}));
  EXPECT_EQ(PulseAxisFor(22, 250), (ValueAxis{10, 260, 50}));
  EXPECT_EQ(PulseAxisFor(0, 0), (ValueAxis{40, 120, 20}));
}

TEST(ReviewAxes, ValuesMapIntoThePlotAndStayInside) {
  const Rect plot{0, 100, 50, 201};
  const ValueAxis axis{80, 100, 5};
  EXPECT_EQ(ValueRow(axis, plot, 100), 100);
  EXPECT_EQ(ValueRow(axis, plot, 80), 200);
  EXPECT_EQ(ValueRow(axis, plot, 90), 150);
  EXPECT_EQ(ValueRow(axis, plot, 0), 200);
  EXPECT_EQ(ValueRow(axis, plot, 127), 100);
}

TEST(ReviewLayout, PlotsShareTheFullWidthAndStackAboveOverviewAndFigures) {
  const ReviewLayout l = LayOutReviewPage({0, 0, 1920, 1000});
  EXPECT_EQ(l.spo2Plot.left, l.prPlot.left);
  EXPECT_EQ(l.spo2Plot.right, l.prPlot.right);
  EXPECT_EQ(l.overview.left, l.spo2Plot.left);
  EXPECT_EQ(l.overview.right, l.spo2Plot.right);
  EXPECT_GE(l.spo2Plot.Width(), 1920 - 80);
  EXPECT_LT(l.spo2Plot.bottom, l.prPlot.top);
  EXPECT_EQ(l.timeAxis.top, l.prPlot.bottom);
  EXPECT_LE(l.timeAxis.bottom, l.overview.top);
  EXPECT_LE(l.overview.bottom, l.figures.top);
  EXPECT_EQ(l.figures.bottom, 1000);
  EXPECT_GT(l.spo2Plot.Height(), l.prPlot.Height());

  const ReviewLayout tiny = LayOutReviewPage({0, 0, 30, 40});
  EXPECT_GE(tiny.spo2Plot.Height(), 0);
  EXPECT_GE(tiny.prPlot.Height(), 0);
}

TEST(ReviewLayout, ANightWithMotionGetsAThinStripUnderThePulsePlot) {
  const Rect draw{0, 0, 1920, 1000};
  const ReviewLayout still = LayOutReviewPage(draw);
  EXPECT_EQ(still.motionPlot, Rect{});
  const ReviewLayout moving = LayOutReviewPage(draw, true);
  EXPECT_EQ(moving.motionPlot.left, moving.prPlot.left);
  EXPECT_EQ(moving.motionPlot.right, moving.prPlot.right);
  EXPECT_GT(moving.motionPlot.top, moving.prPlot.bottom);
  EXPECT_EQ(moving.timeAxis.top, moving.motionPlot.bottom);
  EXPECT_EQ(moving.timeAxis, still.timeAxis);
  EXPECT_GT(moving.motionPlot.Height(), 10);
  EXPECT_LT(moving.motionPlot.Height(), moving.prPlot.Height());
  EXPECT_EQ(moving.spo2Plot.top, still.spo2Plot.top);
  EXPECT_LT(moving.prPlot.bottom, still.prPlot.bottom);

  const ReviewLayout tiny = LayOutReviewPage({0, 0, 30, 40}, true);
  EXPECT_GE(tiny.motionPlot.Height(), 0);
  EXPECT_GE(tiny.prPlot.Height(), 0);
}

TEST(ReviewLayout, TheMotionStripShowsEachColumnsHighestLevel) {
  const std::vector<std::uint8_t> motion = {0, 0, 3, 0, 0, 0, 9, 1};
  ColumnSummaries out;
  SummariseMotion(motion, {0, 8}, 4, out);
  EXPECT_EQ(out.motion, (std::vector<std::uint8_t>{0, 3, 0, 9}));
  // Columns past the recorded levels are still.
  SummariseMotion(motion, {4, 8}, 4, out);
  EXPECT_EQ(out.motion, (std::vector<std::uint8_t>{0, 9, 0, 0}));
}

TEST(ReviewHitTest, ThePointerReadsTheSecondUnderItOverEitherPlot) {
  const ReviewLayout l = LayOutReviewPage({0, 0, 1048, 800});
  const int columns = l.Columns();
  const TimeWindow window{3600, columns * 2};
  const int y = l.spo2Plot.top + 5;
  EXPECT_EQ(SecondUnder(l, window, {l.spo2Plot.left, y}), 3600);
  EXPECT_EQ(SecondUnder(l, window, {l.spo2Plot.left + 10, l.prPlot.top + 1}), 3620);
  EXPECT_EQ(SecondUnder(l, window, {l.spo2Plot.right - 1, y}), 3600 + (columns - 1) * 2);
  EXPECT_EQ(SecondUnder(l, window, {l.spo2Plot.right, y}), std::nullopt);
  EXPECT_EQ(SecondUnder(l, window, {l.spo2Plot.left - 1, y}), std::nullopt);
  EXPECT_EQ(SecondUnder(l, window, {l.spo2Plot.left + 3, l.header.top + 2}), std::nullopt);
  EXPECT_EQ(SecondUnder(l, window, {l.spo2Plot.left + 3, l.overview.top + 2}), std::nullopt);
  // Two minutes over the width: each second spans several columns.
  EXPECT_EQ(SecondUnder(l, {0, 120}, {l.spo2Plot.left + columns / 2, y}), 60);
  const ReviewLayout moving = LayOutReviewPage({0, 0, 1048, 800}, true);
  EXPECT_EQ(SecondUnder(moving, window, {moving.motionPlot.left + 10, moving.motionPlot.top + 1}),
            3620);
}

TEST(ReviewHitTest, TheOverviewMapsItsColumnsToTheWholeNight) {
  const ReviewLayout l = LayOutReviewPage({0, 0, 1048, 800});
  const int width = l.overview.Width();
  EXPECT_EQ(OverviewSecondAt(l, kEightHours12, l.overview.left), 0);
  EXPECT_EQ(OverviewSecondAt(l, kEightHours12, l.overview.left + width / 2),
            static_cast<int>(static_cast<std::int64_t>(width / 2) * kEightHours12 / width));
  EXPECT_LT(OverviewSecondAt(l, kEightHours12, l.overview.right - 1), kEightHours12);
  EXPECT_EQ(OverviewSecondAt(l, kEightHours12, l.overview.left - 40), 0);
  EXPECT_EQ(OverviewSecondAt(l, kEightHours12, l.overview.right + 40),
            OverviewSecondAt(l, kEightHours12, l.overview.right - 1));

  const Rect whole = OverviewWindowRect(l, kEightHours12, {0, kEightHours12});
  EXPECT_EQ(whole.left, l.overview.left);
  EXPECT_EQ(whole.right, l.overview.right);
  const Rect half = OverviewWindowRect(l, kEightHours12, {kEightHours12 / 2, 600});
  EXPECT_NEAR(half.left, l.overview.left + width / 2, 1);
  EXPECT_GE(half.Width(), 2);
  // A click at the outline's left edge reads a second inside the window it outlines.
  EXPECT_NEAR(OverviewSecondAt(l, kEightHours12, half.left), kEightHours12 / 2,
              kEightHours12 / width + 1);
}

}  // namespace
}  // namespace nivarel::views
