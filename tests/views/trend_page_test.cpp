/*
 * Tests for the trend page. LayOutTrendPage turns a drawing rectangle into header, panel and plot
 * rectangles. DrawTrendPage paints one page of a store onto a RecordingCanvas. PickTrendSample and
 * TrendViewModel turn mouse positions and keys into a cursor with readout texts and marks. Drawing
 * tests go through Paint, which lays out and draws in one step, then search the recorded strokes,
 * fills and texts by colour, font or content. Readout tests share a fixture of 1000 samples in an
 * 800 × 600 window, where a page holds 660 samples, and they turn values into pixel rows with the
 * scales the page uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "recording_canvas.h"
#include "view_fixtures.h"
#include "views/trend_page.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;
using testing::StoreWithSamples;

// The 800 × 600 window every test draws in unless it passes its own rectangle.
const Rect kWindow{0, 0, 800, 600};

TEST(TrendLayout, PlotsFollowTheDrawingRectangle) {
  const TrendLayout layout = LayOutTrendPage(kWindow);
  EXPECT_EQ(layout.pageSamples, 660);
  EXPECT_EQ(layout.plotHeight, 120);
  EXPECT_EQ(layout.header, (Rect{10, 5, 790, 172}));
  // SpO2 panel from hB + 10 to hB + (B - hB) / 2 + 5; its plot 27 % of the panel down.
  EXPECT_EQ(layout.spo2Panel, (Rect{10, 182, 790, 391}));
  // Worked through: the panel is 391 - 182 = 209 rows high and 209 * 27 / 100 = 56 in integer
  // division, so the plot runs from row 238 to row 358 and from column 70 to column 731.
  EXPECT_EQ(layout.spo2Plot, (Rect{70, 182 + 209 * 27 / 100, 70 + 661, 182 + 56 + 120}));
  EXPECT_EQ(layout.prPanel, (Rect{10, 401, 790, 595}));
  EXPECT_EQ(layout.prPlot, (Rect{70, 401 + 42, 731, 401 + 42 + 120}));
}

// One drawn page kept with the layout it was drawn in, so checks can turn plot-relative columns
// into canvas coordinates.
struct PaintedTrend {
  RecordingCanvas canvas;
  TrendLayout layout;
};

// Lays out `draw` and paints page `page` of `store` with default page settings; with the default
// cursor the page carries no readout.
PaintedTrend Paint(const RecordingStore& store, int page, const Rect& draw = kWindow,
                   const TrendCursor& cursor = {}) {
  PaintedTrend painted;
  painted.layout = LayOutTrendPage(draw);
  DrawTrendPage(painted.canvas, painted.layout, {store, page, PageSettings{}, cursor, true});
  return painted;
}

TEST(TrendPage, SecondPageOf1000SamplesEndsAtColumn339) {
  const auto store = StoreWithSamples(1000);
  const PaintedTrend painted = Paint(*store, 1);
  const int ax = painted.layout.spo2Plot.left;
  for (const Color color : {style::kSpo2CurvePen.color, style::kPrCurvePen.color}) {
    // The PR curve shares black with the ticks: pick the stroke that spans the plot.
    const auto strokes = painted.canvas.StrokesIn(color);
    // The stroke with the most points is taken as the curve, because the shorter black strokes
    // share its colour.
    const auto curve = std::max_element(strokes.begin(), strokes.end(), [](auto* a, auto* b) {
      return a->points.size() < b->points.size();
    });
    // Guards the dereference below, since having no stroke in this colour leaves nothing to
    // compare.
    ASSERT_NE(curve, strokes.end());
    // Page 1 holds samples 660 to 999, 340 of them, at columns 0 to 339; the curve stroke is
    // expected to run from column 1 to column 339.
    EXPECT_EQ((*curve)->points.front().x, ax + 1);
    EXPECT_EQ((*curve)->points.back().x, ax + 339);
  }
}

// Missing readings break each curve: SpO2 127 at samples 100..109 and a pulse rate of 0 at 200
// split the curves in two, and no point is drawn for them.
TEST(TrendPage, MissingReadingsBreakTheCurve) {
  const auto store = StoreWithSamples(600);
  for (int i = 100; i < 110; ++i) store->g_Samples[i].bySpo2 = 127;
  store->g_Samples[200].byPulseRate = 0;
  const PaintedTrend painted = Paint(*store, 0);
  const int ax = painted.layout.spo2Plot.left;
  for (const auto& [color, lastBefore, firstAfter] :
       {std::tuple{style::kSpo2CurvePen.color, 99, 110},
        std::tuple{style::kPrCurvePen.color, 199, 201}}) {
    // Only curves are collected; strokes of two points, such as grid ticks, are dropped by the
    // size check below.
    std::vector<const RecordingCanvas::Stroke*> curves;
    for (const auto* stroke : painted.canvas.StrokesIn(color)) {
      if (stroke->points.size() > 2) curves.push_back(stroke);
    }
    // Exactly one break per curve: one stroke before the missing readings and one after them.
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->points.front().x, ax + 1);
    // SpO2 stops at sample 99, the last one before the 127s; the pulse curve stops at 199, the
    // last one before the 0.
    EXPECT_EQ(curves[0]->points.back().x, ax + lastBefore);
    EXPECT_EQ(curves[1]->points.front().x, ax + firstAfter);
    EXPECT_EQ(curves[1]->points.back().x, ax + 599);
  }
}

TEST(TrendPage, TimeLabelsOnlyForSamplesThatExist) {
  const auto store = StoreWithSamples(1000);
  // Page 2 holds samples 660..999: labels every 60 samples from 720 on, up to 960, in each panel.
  const PaintedTrend painted = Paint(*store, 1);
  std::vector<std::string> labels;
  for (const auto& t : painted.canvas.texts) {
    // Only texts in the small trend font count as time labels.
    if (t.font == style::kTrendSmallFont) labels.push_back(t.text);
  }
  // 720 s after 22:00:00 is 22:12:00, and the others follow in 60 s steps up to sample 960.
  const std::vector<std::string> expected = {"22:12:00", "22:13:00", "22:14:00", "22:15:00",
                                             "22:16:00"};
  // Five labels in each of the two panels.
  ASSERT_EQ(labels.size(), 2 * expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), labels.begin()));
  // The second panel repeats the same five labels in the same order.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), labels.begin() + 5));
}

TEST(TrendPage, HeaderShowsRecordAndPatient) {
  // 4000 samples reach 3999 s after 22:00:00, which is 1:06:39 later and gives the "23:06:39"
  // checked below.
  auto store = StoreWithSamples(4000);
  store->g_Patient.fHeight = 70;
  store->g_Patient.nUnitSystem = 0;
  store->g_Patient.nGender = 1;
  const PaintedTrend painted = Paint(*store, 0);
  // The date is expected twice, while each of the two times appears once.
  EXPECT_EQ(painted.canvas.TextsEqualTo("2010/05/28").size(), 2u);
  EXPECT_EQ(painted.canvas.TextsEqualTo("22:00:00").size(), 1u);
  EXPECT_EQ(painted.canvas.TextsEqualTo("23:06:39").size(), 1u);
  // With unit system 0, the height of 70 is shown with "in", and gender 1 is shown as "female".
  EXPECT_EQ(painted.canvas.TextsEqualTo("70 in").size(), 1u);
  EXPECT_EQ(painted.canvas.TextsEqualTo("female").size(), 1u);
  EXPECT_EQ(painted.canvas.TextsEqualTo("ReportTitle").size(), 1u);
  // The first fill is the page background, drawn before anything else.
  EXPECT_EQ(painted.canvas.fills.front().color, style::kTrendBackground);
  EXPECT_EQ(painted.canvas.edges.size(), 3u);
}

TEST(TrendPage, EmptyRecordingDrawsEmptyFieldsAndNoCurve) {
  const auto store = StoreWithSamples(0);
  const PaintedTrend painted = Paint(*store, 0);
  EXPECT_TRUE(painted.canvas.TextsEqualTo("2010/05/28").empty());
  EXPECT_TRUE(painted.canvas.StrokesIn(style::kSpo2CurvePen.color).empty());
  // Three edges are drawn even with no samples, the same count as for a full recording.
  EXPECT_EQ(painted.canvas.edges.size(), 3u);
}

TEST(TrendPage, TooNarrowForAMinuteDrawsOnlyTheBackground) {
  const auto store = StoreWithSamples(100);
  // A rectangle 67 wide, which the test name calls too narrow for a minute of samples.
  const PaintedTrend painted = Paint(*store, 0, {0, 0, 67, 400});
  // The background fill is the only thing drawn: no texts and no strokes.
  ASSERT_EQ(painted.canvas.fills.size(), 1u);
  EXPECT_EQ(painted.canvas.fills[0].color, style::kTrendBackground);
  EXPECT_TRUE(painted.canvas.texts.empty());
  EXPECT_TRUE(painted.canvas.strokes.empty());
}

TEST(TrendPage, APlotWithoutHeightGetsNoGridTicks) {
  const auto store = StoreWithSamples(1000);
  // Whether the pulse plot has grid ticks: four units long, level, starting inside the plot.
  const auto hasTicks = [&](const Rect& draw) {
    const PaintedTrend painted = Paint(*store, 0, draw);
    const Rect& plot = painted.layout.prPlot;
    return std::any_of(painted.canvas.strokes.begin(), painted.canvas.strokes.end(),
                       [&](const RecordingCanvas::Stroke& s) {
                         // A tick is recognised as a stroke of two points, 4 apart on one row,
                         // whose start lies inside the pulse plot.
                         return s.points.size() == 2 && s.points[1].x - s.points[0].x == 4 &&
                                s.points[0].y == s.points[1].y && s.points[0].x >= plot.left &&
                                s.points[0].y >= plot.top && s.points[0].y <= plot.bottom;
                       });
  };
  EXPECT_TRUE(hasTicks(kWindow));
  // Windows 4 rows and 0 rows high leave the pulse plot without height, so no tick may be found.
  EXPECT_FALSE(hasTicks({0, 0, 1000, 4}));
  EXPECT_FALSE(hasTicks({0, 0, 1000, 0}));
}

// Fixture for the readout: 1000 samples laid out in kWindow, with helpers that give the pixel a
// value is drawn at.
class TrendReadout : public ::testing::Test {
 protected:
  // `store` is declared before `model`, so it is constructed before `model` takes a reference to
  // it.
  TrendReadout() : store(StoreWithSamples(1000)), model(*store) { model.SetScreenRect(kWindow); }
  const TrendLayout& layout() const { return model.layout(); }
  int Spo2Row(int spo2) const {
    // SpO2 0 to 100 spans the plot height. With plotHeight 120, SpO2 95 sits 95 * 120 / 100 = 114
    // rows above the bottom, at row 358 - 114 = 244.
    return layout().spo2Plot.bottom - spo2 * layout().plotHeight / 100;
  }
  // Pulse 0 to 300 spans the plot height, so pulse 70 sits 70 * 120 / 300 = 28 rows above the
  // bottom.
  int PrRow(int pr) const { return layout().prPlot.bottom - pr * layout().plotHeight / 300; }
  // A column is the sample's index on the page, counted from the plot's left edge; both plots
  // share that edge.
  int Column(int sample) const { return layout().spo2Plot.left + sample; }

  std::unique_ptr<RecordingStore> store;
  TrendViewModel model;
};

TEST_F(TrendReadout, APageFarPastTheRecordingPicksNothing) {
  // A page left over from a narrower window; 852485933 × 660 samples leaves 4 in 32 bits.
  store->g_nViewPage = 852'485'933;
  // Off the recording, the move picks nothing and leaves the cursor's texts empty.
  EXPECT_FALSE(model.MouseMove({Column(10), Spo2Row(95)}));
  EXPECT_TRUE(model.cursor().date.empty());
}

TEST_F(TrendReadout, HitRules) {
  // One sample with SpO2 127 and one with SpO2 0, to check that such readings cannot be picked on
  // the SpO2 curve.
  store->g_Samples[10].bySpo2 = 127;
  store->g_Samples[20].bySpo2 = 0;
  const struct {
    const char* what;
    Point at;
    bool picked;
  } cases[] = {
      {"on the SpO2 curve", {Column(5), Spo2Row(95)}, true},
      {"on the pulse curve", {Column(5), PrRow(70)}, true},
      {"one row above", {Column(5), Spo2Row(95) - 1}, false},
      {"one row below", {Column(5), Spo2Row(95) + 1}, false},
      {"SpO2 127 on the SpO2 curve", {Column(10), Spo2Row(127)}, false},
      {"SpO2 127 on the pulse curve", {Column(10), PrRow(70)}, true},
      {"SpO2 0 on the bottom row", {Column(20), Spo2Row(0)}, false},
      {"SpO2 0 on the pulse curve", {Column(20), PrRow(70)}, true},
      {"past the plot", {Column(661), Spo2Row(95)}, false},
  };
  // Each case starts from a fresh cursor.
  for (const auto& c : cases) {
    TrendCursor cursor;
    // A pick needs the exact row of the value at that column. The SpO2 127 and SpO2 0 samples can
    // still be picked on the pulse curve, and column 661 lies past the plot.
    EXPECT_EQ(PickTrendSample(layout(), *store, 0, c.at, cursor), c.picked) << c.what;
  }
}

TEST_F(TrendReadout, PickFillsBothPanelsAndAimsTheArrows) {
  store->g_Samples[30].bySpo2 = 97;
  store->g_Samples[30].byPulseRate = 250;
  // A pick on the SpO2 curve also fills the pulse text and mark, from the same sample.
  ASSERT_TRUE(model.MouseMove({Column(30), Spo2Row(97)}));
  const TrendCursor& c = model.cursor();
  EXPECT_EQ(c.date, "2010/05/28");
  // Sample 30 is 30 s after 22:00:00.
  EXPECT_EQ(c.time, "22:00:30");
  EXPECT_EQ(c.spo2, "97");
  EXPECT_EQ(c.pr, "250");
  EXPECT_EQ(c.spo2Mark, (Point{Column(30), Spo2Row(97)}));
  EXPECT_EQ(c.prMark, (Point{Column(30), PrRow(250)}));
  // SpO2 97 is in the upper half: the stem runs down to the plot bottom; pulse 250 likewise.
  EXPECT_TRUE(c.spo2ArrowDown);
  EXPECT_EQ(c.spo2ArrowLength, layout().spo2Plot.bottom - Spo2Row(97));
  EXPECT_TRUE(c.prArrowDown);
  // Pulse 70 lies in the lower half: the stem runs up to the plot top.
  ASSERT_TRUE(model.MouseMove({Column(31), PrRow(70)}));
  EXPECT_FALSE(model.cursor().prArrowDown);
  // The stem runs from PrRow(70) up to the plot top, so its length is the distance between the
  // two.
  EXPECT_EQ(model.cursor().prArrowLength, PrRow(70) - layout().prPlot.top);
}

TEST_F(TrendReadout, PagingKeepsOrEmptiesTheTexts) {
  ASSERT_TRUE(model.MouseMove({Column(5), Spo2Row(95)}));
  // Already on page 0, PageUp keeps the page and the readout texts but hides the mark.
  model.PageUp();
  EXPECT_EQ(model.page(), 0);
  EXPECT_EQ(model.cursor().spo2, "95");
  EXPECT_EQ(model.cursor().spo2Mark, kHiddenMark);
  model.PageDown();
  EXPECT_EQ(model.page(), 1);
  // With 1000 samples, page 1 is the last one, so a further PageDown stays on page 1; after it,
  // the SpO2 text is empty.
  model.PageDown();
  EXPECT_EQ(model.page(), 1);
  EXPECT_EQ(model.cursor().spo2, "");
}

TEST_F(TrendReadout, ArrowKeysWalkAcrossPageEdges) {
  // Samples on a page: 660 in kWindow.
  const int n = layout().pageSamples;
  store->g_nViewPage = 1;
  ASSERT_TRUE(model.MouseMove({Column(0), Spo2Row(95)}));  // sample 660, the first column
  // Moving left from the first column of page 1 goes to page 0 and to sample 659 at column n - 1.
  model.KeyLeft();
  EXPECT_EQ(model.page(), 0);
  EXPECT_EQ(model.cursor().spo2Mark.x, Column(n - 1));
  EXPECT_EQ(model.cursor().time, "22:10:59");  // sample 659

  // Column n on page 0 shows sample 660, the same sample that column 0 on page 1 shows.
  ASSERT_TRUE(model.MouseMove({Column(n), Spo2Row(95)}));  // sample 660 in the last column
  // Moving right from there goes to page 1 and to sample 661 at column 1, not column 0.
  model.KeyRight();
  EXPECT_EQ(model.page(), 1);
  EXPECT_EQ(model.cursor().spo2Mark.x, Column(1));
  EXPECT_EQ(model.cursor().time, "22:11:01");  // sample 661
}

TEST_F(TrendReadout, ArrowKeysStopAtTheEndsOfTheRecording) {
  // No mark: the cursor starts on sample 0, stays there and shows it.
  EXPECT_TRUE(model.KeyLeft());
  EXPECT_EQ(model.page(), 0);
  EXPECT_EQ(model.cursor().spo2Mark.x, Column(0));
  EXPECT_EQ(model.cursor().time, "22:00:00");
  store->g_nViewPage = 1;
  ASSERT_TRUE(model.MouseMove({Column(339), Spo2Row(95)}));  // sample 999, the last
  // Moving right from sample 999 fails, and the cursor stays on it, 16:39 after 22:00:00.
  EXPECT_FALSE(model.KeyRight());
  EXPECT_EQ(model.cursor().time, "22:16:39");
}

}  // namespace
}  // namespace nivarel::views
