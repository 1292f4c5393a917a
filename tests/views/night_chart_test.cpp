#include "views/night_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "recording_canvas.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;

// Nights on 1, 2, 4 and 5 March (3 March missing) and 5 March again after midnight of a nap; the
// third night has no ODI4 (read by an older version).
std::vector<NightRow> NightsWithAGap() {
  const struct {
    const char* start;
    std::optional<double> odi4;
  } nights[] = {
      {"2026-03-01 22:00:00", 2.0},  {"2026-03-02 22:10:00", 12.0},
      {"2026-03-04 23:00:00", 31.0}, {"2026-03-05 22:30:00", std::nullopt},
      {"2026-03-06 22:30:00", 8.0},
  };
  std::vector<NightRow> rows;
  for (const auto& night : nights) {
    rows.push_back(MakeNightRow(night.start, 8 * 3600, [&](std::string_view name) {
      return name == "odi4" ? night.odi4 : std::nullopt;
    }));
  }
  return rows;
}

TEST(NightChart, NightsArePointsByDateAndAMissingNightIsAGap) {
  const Rect box{0, 0, 540, 300};
  const auto nights = NightsWithAGap();
  const NightChartGeometry chart =
      LayOutNightChart(box, 18, NightChartOf(&NightRow::odi4Value), nights);
  ASSERT_EQ(chart.points.size(), 4u);  // the night without the figure draws no point
  // x follows the date: 1, 2, 4 and 6 March over a span of 5 days, 8 units inside the plot.
  const auto xOfDay = [&](int day) {
    return chart.plot.left + 8 + day * (chart.plot.Width() - 16) / 5;
  };
  EXPECT_EQ(chart.points[0].x, xOfDay(0));
  EXPECT_EQ(chart.points[1].x, xOfDay(1));
  EXPECT_EQ(chart.points[2].x, xOfDay(3));
  EXPECT_EQ(chart.points[3].x, chart.plot.right - 8);
  // Higher values stand higher; the axis runs from 0 at the bottom to 35 at the top.
  EXPECT_EQ(chart.high, 35);
  EXPECT_EQ(chart.points[0].y,
            chart.plot.bottom - 1 - std::lround((chart.plot.Height() - 2) * 2.0 / 35));
  EXPECT_LT(chart.points[2].y, chart.points[1].y);
  // Only 1 and 2 March are joined: 3 March is missing, and the night of 5 March has no figure.
  ASSERT_EQ(chart.joins.size(), 1u);
  EXPECT_EQ(chart.joins[0], std::make_pair(chart.points[0], chart.points[1]));
  // The ODI cut-offs 5, 15 and 30 from the bottom up.
  ASSERT_EQ(chart.cutOffYs.size(), 3u);
  EXPECT_TRUE(std::is_sorted(chart.cutOffYs.rbegin(), chart.cutOffYs.rend()));
  EXPECT_GT(chart.cutOffYs[2], chart.plot.top);
  EXPECT_LT(chart.cutOffYs[0], chart.plot.bottom);
}

TEST(NightChart, AValueAboveTheAxisRaisesItAndFiguresWithoutCutOffsDrawNone) {
  auto nights = NightsWithAGap();
  nights[2].odi4Value = 70;
  const auto raised =
      LayOutNightChart({0, 0, 400, 200}, 18, NightChartOf(&NightRow::odi4Value), nights);
  EXPECT_EQ(raised.high, 70);
  EXPECT_EQ(raised.points[2].y, raised.plot.top + 1);
  const auto t90 =
      LayOutNightChart({0, 0, 400, 200}, 18, NightChartOf(&NightRow::t90Value), nights);
  EXPECT_TRUE(t90.cutOffYs.empty());
  EXPECT_TRUE(t90.points.empty());
}

TEST(NightChart, DrawsItsPointsJoinsCutOffsAndDates) {
  RecordingCanvas canvas;
  const auto nights = NightsWithAGap();
  const Rect box{10, 20, 550, 320};
  const NightChart& odi4 = NightChartOf(&NightRow::odi4Value);
  DrawNightChart(canvas, box, odi4, nights);
  const auto geometry = LayOutNightChart(box, 18, odi4, nights);
  EXPECT_EQ(canvas.fills.size(), geometry.points.size());
  std::size_t dotted = 0;
  for (const auto& stroke : canvas.strokes) dotted += stroke.pen.style == PenStyle::kDot;
  EXPECT_EQ(dotted, 3u);
  EXPECT_EQ(canvas.StrokesIn({20, 60, 160}).size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("2026-03-01").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("2026-03-06").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("ODI4 (events per hour)").size(), 1u);
}

// Four nights recorded on one date, as the Apnea-ECG nights carry a nominal one.
std::vector<NightRow> NightsOfOneDate() {
  std::vector<NightRow> rows;
  for (const double odi4 : {72.6, 49.4, 0.3, 0.0}) {
    rows.push_back(MakeNightRow("2020-01-01 22:00:00", 8 * 3600, [&](std::string_view name) {
      return name == "odi4" ? std::optional<double>(odi4) : std::nullopt;
    }));
  }
  return rows;
}

TEST(NightChart, NightsOfOneDateStandInTheMiddleUnderTheirDateShownOnce) {
  const Rect box{10, 20, 550, 320};
  const NightChart& odi4 = NightChartOf(&NightRow::odi4Value);
  const auto nights = NightsOfOneDate();
  const auto geometry = LayOutNightChart(box, 18, odi4, nights);
  ASSERT_EQ(geometry.points.size(), 4u);
  const int middle = (geometry.plot.left + geometry.plot.right) / 2;
  for (const Point& point : geometry.points) EXPECT_EQ(point.x, middle);
  RecordingCanvas canvas;
  DrawNightChart(canvas, box, odi4, nights);
  const auto dates = canvas.TextsEqualTo("2020-01-01");
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_LT(dates[0]->box.left, middle);
  EXPECT_GT(dates[0]->box.right, middle);
}

// The axis ends on whole fives around every night: no night is drawn at an end it lies beyond,
// and the numbers at the ends are the values there.
TEST(NightChart, TheAxisReachesWholeFivesBeyondTheLowestAndHighestNight) {
  auto nights = NightsWithAGap();
  nights[0].nadirValue = 42;
  nights[1].nadirValue = 50;
  nights[2].nadirValue = 88;
  nights[0].t90Value = 14.4;
  const Rect box{0, 0, 400, 200};
  const auto nadir = LayOutNightChart(box, 18, NightChartOf(&NightRow::nadirValue), nights);
  EXPECT_EQ(nadir.low, 40);
  EXPECT_EQ(nadir.high, 100);
  ASSERT_EQ(nadir.points.size(), 3u);
  EXPECT_LT(nadir.points[0].y, nadir.plot.bottom - 1);
  EXPECT_LT(nadir.points[1].y, nadir.points[0].y);
  const auto t90 = LayOutNightChart(box, 18, NightChartOf(&NightRow::t90Value), nights);
  EXPECT_EQ(t90.low, 0);
  EXPECT_EQ(t90.high, 15);
  EXPECT_GT(t90.points[0].y, t90.plot.top + 1);
  RecordingCanvas canvas;
  DrawNightChart(canvas, box, NightChartOf(&NightRow::nadirValue), nights);
  EXPECT_EQ(canvas.TextsEqualTo("40").size(), 1u);
  EXPECT_TRUE(canvas.TextsEqualTo("50").empty());
}

TEST(NightChart, AnEmptyPlotSaysNoNightHasTheFigure) {
  const auto nights = NightsWithAGap();  // nights with an ODI4 and no pulse-rise index
  const Rect box{10, 20, 550, 320};
  for (const auto& [value, empty] :
       {std::pair{&NightRow::pulseRiseValue, true}, std::pair{&NightRow::odi4Value, false}}) {
    RecordingCanvas canvas;
    DrawNightChart(canvas, box, NightChartOf(value), nights);
    EXPECT_EQ(canvas.TextsEqualTo("No night has this figure.").size(), empty ? 1u : 0u);
  }
  RecordingCanvas canvas;
  DrawNightChart(canvas, box, NightChartOf(&NightRow::odi4Value), {});
  EXPECT_EQ(canvas.TextsEqualTo("No night has this figure.").size(), 1u);
}

TEST(NightColumns, EveryColumnOfTheTableInOrderWithItsNumber) {
  const auto columns = NightColumns();
  std::vector<std::string_view> headers;
  for (const auto& column : columns) headers.push_back(column.header);
  EXPECT_EQ(headers,
            (std::vector<std::string_view>{"Date", "Recording", "Analysed", "ODI3 /h", "ODI4 /h",
                                           "T90 %", "Nadir %", "Mean SpO2 %", "Burden %\u00b7min/h",
                                           "Pulse rises /h", "Desat.+motion", "Severity"}));
  const NightRow row = MakeNightRow("2026-03-01 22:00:00", 5400, [](std::string_view name) {
    return name == "odi3" ? std::optional<double>(27.04) : std::nullopt;
  });
  EXPECT_EQ(row.*columns[3].text, "27.0");
  EXPECT_EQ(*(row.*columns[3].value), 27.04);
  EXPECT_EQ(*(row.*columns[1].value), 1.5);
  EXPECT_FALSE(row.*columns[4].value);
  EXPECT_EQ(columns[0].value, nullptr);
  EXPECT_EQ(row.withMotion, "") << "a night without motion";
  // With motion: how many of its desaturations, sorted by the count.
  const NightRow moving = MakeNightRow("2026-03-01 22:00:00", 5400, [](std::string_view name) {
    if (name == "desaturationsWithMotion") return std::optional<double>(3);
    return name == "odi3Events" ? std::optional<double>(40) : std::nullopt;
  });
  EXPECT_EQ(moving.*columns[10].text, "3 of 40");
  EXPECT_EQ(moving.*columns[10].value, 3.0);
}

}  // namespace
}  // namespace nivarel::views
