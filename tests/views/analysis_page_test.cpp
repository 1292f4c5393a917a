/*
 * Tests the analysis page's sheet placement, graphic summary and figures by drawing onto a
 * RecordingCanvas and checking the recorded fills, strokes and texts. StoreWithSamples gives
 * samples one second apart from 22:00:00. LayOutGraphicSummary computes the geometry that is then
 * handed to DrawGraphicSummary, so the tests can compare drawn points with the computed columns
 * and bands.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "recording_canvas.h"
#include "view_fixtures.h"
#include "views/analysis_page.h"
#include "views/table_page.h"
#include "views/trend_page.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;
using testing::StoreWithSamples;

TEST(AnalysisSheet, A4ProportionsOnScreenWholePageOnPaper) {
  // On screen the sheet is 480 by 680, close to A4's 210:297, with a 10-unit margin above and
  // below. On paper it fills the whole rectangle.
  EXPECT_EQ(AnalysisSheet({0, 0, 1000, 700}, false), (Rect{300, 10, 780, 690}));
  EXPECT_EQ(AnalysisSheet({0, 0, 718, 1050}, true), (Rect{0, 0, 718, 1050}));
}

TEST(GraphicSummary, SamplesPerColumn) {
  // Whole samples per column, rounded down and never below 1: 30000 over 600 gives 50 and 1000
  // over 600 gives 1. Zero columns also give 1.
  EXPECT_EQ(SummarySamplesPerColumn(1000, 600), 1);
  EXPECT_EQ(SummarySamplesPerColumn(30000, 600), 50);
  EXPECT_EQ(SummarySamplesPerColumn(600, 600), 1);
  EXPECT_EQ(SummarySamplesPerColumn(100, 0), 1);
}

// A summary area whose plot is `plotWidth` columns wide.
Rect AreaWithPlotWidth(int plotWidth) {
  // Leaves 20 columns left of the plot. With left at 100 the plot's first column is 121, and its
  // last, 120 + plotWidth, is the area's right edge.
  return {100, 100, 100 + 20 + plotWidth, 800};
}

const RecordingCanvas::Stroke* LongestStroke(const RecordingCanvas& canvas, Color color) {
  const auto strokes = canvas.StrokesIn(color);
  const auto it = std::max_element(strokes.begin(), strokes.end(), [](auto* a, auto* b) {
    return a->points.size() < b->points.size();
  });
  return it == strokes.end() ? nullptr : *it;
}

TEST(GraphicSummary, EventMarkAtStartOverSamplesPerColumn) {
  const auto store = StoreWithSamples(30000);
  AnalysisResults results;
  results.spo2Events.push_back({12500, 20, 95, 80, 5});
  const SummaryGeometry g = LayOutGraphicSummary(AreaWithPlotWidth(600), 30000);
  ASSERT_EQ(g.samplesPerColumn, 50);
  RecordingCanvas canvas;
  DrawGraphicSummary(canvas, g, {*store, results, {}});
  // The event starts at sample 12500. At 50 samples a column that is column 250 from the axis, and
  // its mark spans the SpO2 band from top to bottom.
  const Point top{g.axisX + 250, g.spo2BandTop};
  const Point bottom{g.axisX + 250, g.spo2BandTop + g.bandHeight};
  const auto marks = canvas.StrokesIn(style::kSummarySpo2Pen.color);
  EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](auto* s) {
    return s->points == std::vector<Point>{top, bottom};
  }));
  // 600 columns of 50 samples: the walk ends in the last column with the last sample.
  const auto* curve = LongestStroke(canvas, style::kSummarySpo2Pen.color);
  ASSERT_NE(curve, nullptr);
  // 30000 / 50 = 600 columns, so the last point lies in the plot's column 599.
  EXPECT_EQ(curve->points.back().x, g.area.left + 21 + 599);
}

TEST(GraphicSummary, WalkStopsOneColumnBeyondThePlot) {
  const auto store = StoreWithSamples(1000);
  const SummaryGeometry g = LayOutGraphicSummary(AreaWithPlotWidth(600), 1000);
  RecordingCanvas canvas;
  DrawGraphicSummary(canvas, g, {*store, {}, {}});
  for (const Color color : {style::kSummarySpo2Pen.color, style::kSummaryPrPen.color}) {
    const auto* curve = LongestStroke(canvas, color);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->points.front().x, g.area.left + 21);
    // With one sample a column, 1000 samples would run past the plot. The walk draws one point
    // beyond the right edge and then stops.
    EXPECT_EQ(curve->points.back().x, g.area.right + 1);  // sample 601
  }
}

TEST(GraphicSummary, CurvesStayInsideTheirGraphs) {
  auto store = StoreWithSamples(4);
  // SpO2 20 and 70 land on the bottom row and 120 and 100 on the top, so out-of-range values stay
  // on the graph's edges. Pulse 10/40 and 250/180 do the same.
  const int spo2[] = {20, 120, 70, 100};
  const int pulse[] = {10, 250, 40, 180};
  for (int i = 0; i < 4; ++i) {
    store->g_Samples[i].bySpo2 = static_cast<std::uint8_t>(spo2[i]);
    store->g_Samples[i].byPulseRate = static_cast<std::uint8_t>(pulse[i]);
  }
  const SummaryGeometry g = LayOutGraphicSummary(AreaWithPlotWidth(600), 4);
  RecordingCanvas canvas;
  DrawGraphicSummary(canvas, g, {*store, {}, {}});
  const int h = g.graphHeight;
  std::vector<int> rows;
  for (const Point& p : LongestStroke(canvas, style::kSummarySpo2Pen.color)->points) {
    rows.push_back(p.y);
  }
  EXPECT_EQ(rows, (std::vector<int>{g.top + h, g.top, g.top + h, g.top}));
  rows.clear();
  for (const Point& p : LongestStroke(canvas, style::kSummaryPrPen.color)->points) {
    rows.push_back(p.y);
  }
  EXPECT_EQ(rows, (std::vector<int>{g.prTop + h, g.prTop, g.prTop + h, g.prTop}));
}

TEST(GraphicSummary, TimeLabelsOnlyForSamplesThatExist) {
  const auto store = StoreWithSamples(100);
  const SummaryGeometry g = LayOutGraphicSummary(AreaWithPlotWidth(600), 100);
  RecordingCanvas canvas;
  DrawGraphicSummary(canvas, g, {*store, {}, {}});
  int timeLabels = 0;
  // Counts texts of the form hh:mm:ss. With 100 samples only one label, for sample 60, is drawn,
  // and none names a time past the last sample.
  for (const auto& t : canvas.texts) timeLabels += t.text.size() == 8 && t.text[2] == ':';
  EXPECT_EQ(timeLabels, 1);
  EXPECT_EQ(canvas.TextsEqualTo("22:01:00").size(), 1u);  // sample 60
}

TEST(AnalysisPage, FiguresThresholdsAndDefinitions) {
  auto store = StoreWithSamples(1800);
  AnalysisResults results;
  results.m_nSpo2Events = 1;
  results.m_fSpo2Index = 2.0f;
  results.m_nSatHigh = 94;
  results.g_Stats.nSpo2AboveCount = 1532;
  PageSettings settings;
  settings.desaturationsEvent = 7;
  RecordingCanvas canvas;
  DrawAnalysisPage(canvas, {0, 0, 1000, 700}, false, {*store, results, settings});
  // The first fill is the window background. The second is the white sheet at the rectangle
  // AnalysisSheet gives for the same window.
  EXPECT_EQ(canvas.fills[0].color, style::kAnalysisBackground);
  EXPECT_EQ(canvas.fills[1].rect, (Rect{300, 10, 780, 690}));
  EXPECT_EQ(canvas.fills[1].color, style::kWhite);
  EXPECT_EQ(canvas.TextsEqualTo("2.0").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("0.0").size(), 1u);
  // The threshold line is built from m_nSatHigh and nSpo2AboveCount, with the spacing exactly as
  // drawn.
  EXPECT_EQ(canvas.TextsEqualTo("Spo2  >  94         1532").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("times").size(), 4u);
  EXPECT_EQ(canvas.TextsEqualTo("10/05/28").size(), 2u);
  EXPECT_EQ(canvas
                .TextsEqualTo("Desaturation Event:drop in Spo2 by at least 7% for a minimum "
                              "duration of 10 seconds.")
                .size(),
            1u);
  EXPECT_EQ(canvas
                .TextsEqualTo("Pulse Event Change in rate by at least 6 bpm for a minimum "
                              "duration of 8 seconds.")
                .size(),
            1u);
}

TEST(AnalysisPage, NoSamplesDrawsOnlyBackgroundAndSheet) {
  const auto store = StoreWithSamples(0);
  RecordingCanvas canvas;
  // With no samples only the background and the sheet are drawn: two fills, no text and no stroke.
  DrawAnalysisPage(canvas, {0, 0, 1000, 700}, false, {*store, {}, {}});
  EXPECT_EQ(canvas.fills.size(), 2u);
  EXPECT_TRUE(canvas.texts.empty());
  EXPECT_TRUE(canvas.strokes.empty());
}

}  // namespace
}  // namespace nivarel::views

namespace nivarel::views {
namespace {

// Recognises time labels by their length and colon positions.
bool IsTimeText(const std::string& text) {
  return text.size() == 8 && text[2] == ':' && text[5] == ':';
}

// Windows too small for the layout draw what fits and name no sample that does not exist: the
// 50 samples run from 22:00:00 to 22:00:49.
TEST(SmallWindows, EveryPageShowsOnlyExistingSamples) {
  const auto store = StoreWithSamples(50);
  const Rect sizes[] = {
      {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 100, 60}, {0, 0, 68, 400}, {0, 0, 300, 2000}};
  for (const Rect& draw : sizes) {
    RecordingCanvas canvas;
    const TrendLayout layout = LayOutTrendPage(draw);
    const TrendCursor cursor;
    DrawTrendPage(canvas, layout, {*store, 0, {}, cursor, true});
    DrawTablePage(canvas, draw, {*store, 0, {}});
    // Both the screen (false) and the paper (true) form of the analysis page.
    DrawAnalysisPage(canvas, draw, false, {*store, {}, {}});
    DrawAnalysisPage(canvas, draw, true, {*store, {}, {}});
    for (const auto& t : canvas.texts) {
      if (IsTimeText(t.text)) {
        // Fixed-width hh:mm:ss strings compare in time order within one day, so a string
        // comparison finds any label past the last sample.
        EXPECT_LE(t.text, "22:00:49") << draw.right << 'x' << draw.bottom;
      }
    }
  }
}

}  // namespace
}  // namespace nivarel::views
