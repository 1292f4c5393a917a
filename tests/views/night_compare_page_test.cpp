/*
 * Tests the page that sets two nights one above the other on a shared axis measured from each
 * night's lights off, with a table of their figures beside the plots. SteadyNight builds a night
 * of one-second samples at a fixed SpO2 and pulse, plus a NightRow that holds only its ODI3.
 * LayOutComparePage supplies the plots, figures box and span, and DrawComparePage's recorded
 * strokes and texts are checked against that layout. The first night's trace is drawn in {200, 0,
 * 0} and the second's in {0, 0, 170}.
 */
#include "views/night_compare_page.h"

#include <gtest/gtest.h>

#include "recording_canvas.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;

// A night starting at `hour`:`minute` on 2026-03-`day`, `seconds` long at a steady SpO2.
ComparedNight SteadyNight(int day, int hour, int minute, int seconds, int spo2, double odi3) {
  ComparedNight night;
  for (int i = 0; i < seconds; ++i) {
    // Counts seconds from midnight of `day`. Past 86399 the day moves on, so a night starting at
    // 23:30 and lasting 8 h 10 min ends on the next date.
    const int second = hour * 3600 + minute * 60 + i;
    SampleRecord sample;
    // byYear holds the year within the century: 26 for 2026.
    sample.byYear = 26;
    sample.byMonth = 3;
    sample.byDay = static_cast<std::uint8_t>(day + second / 86400);
    sample.byHour = static_cast<std::uint8_t>(second / 3600 % 24);
    sample.byMinute = static_cast<std::uint8_t>(second / 60 % 60);
    sample.bySecond = static_cast<std::uint8_t>(second % 60);
    sample.bySpo2 = static_cast<std::uint8_t>(spo2);
    sample.byPulseRate = 60;
    night.samples.push_back(sample);
  }
  char start[32];
  // The start in the form MakeNightRow is given here, "YYYY-MM-DD hh:mm:ss", always at second 0.
  std::snprintf(start, sizeof start, "2026-03-%02d %02d:%02d:00", day, hour, minute);
  night.row = MakeNightRow(start, seconds, [&](std::string_view name) {
    return name == "odi3" ? std::optional<double>(odi3) : std::nullopt;
  });
  return night;
}

TEST(NightComparePage, BothNightsFromTheirLightsOffOnOneAxis) {
  std::array<ComparedNight, 2> nights = {SteadyNight(1, 22, 0, 7 * 3600, 95, 27.0),
                                         SteadyNight(8, 23, 30, 8 * 3600 + 600, 92, 1.9)};
  nights[0].lightsOff = 1800;  // lights off at 22:30
  nights[1].lightsOff = 600;   // lights off at 23:40
  const Rect page{0, 0, 1200, 800};
  const ComparePageLayout layout = LayOutComparePage(page, nights);
  // Night 0 runs 7 h less 30 min and night 1 runs 8 h 10 min less 10 min, so the longer stretch
  // after lights off is exactly 8 h.
  EXPECT_EQ(layout.span, 8 * 3600);                        // the longer night after its lights off
  EXPECT_LT(layout.plots[0].bottom, layout.plots[1].top);  // one above the other
  EXPECT_EQ(layout.plots[0].left, layout.plots[1].left);
  EXPECT_EQ(layout.plots[0].right, layout.plots[1].right);
  // The figures box stands to the right of the plots.
  EXPECT_GT(layout.figures.left, layout.plots[0].right);

  RecordingCanvas canvas;
  DrawComparePage(canvas, page, nights);
  // Each trace starts at its own lights off at the axis's start; the shorter night ends early.
  const auto first = canvas.StrokesIn({200, 0, 0});
  const auto second = canvas.StrokesIn({0, 0, 170});
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0]->points.front().x, layout.plots[0].left);
  EXPECT_EQ(second[0]->points.front().x, layout.plots[1].left);
  // The last point is the last sample: 25200 - 1800 - 1 = 23399 seconds after lights off, short of
  // the 8 h axis.
  EXPECT_EQ(first[0]->points.back().x, CompareX(layout.plots[0], 7 * 3600 - 1800 - 1, layout.span));
  EXPECT_EQ(second[0]->points.back().x, CompareX(layout.plots[1], 8 * 3600 - 1, layout.span));
  // A smaller offset from the plot's top stands higher, so 95 is drawn above 92.
  EXPECT_LT(first[0]->points.front().y - layout.plots[0].top,
            second[0]->points.front().y - layout.plots[1].top);  // 95 % above 92 %
  // The hour ticks name the hours since lights off and each night's own clock.
  EXPECT_EQ(canvas.TextsEqualTo("+1 h  23:30").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("+1 h  00:40").size(), 1u);
  // The panel title gives the date with slashes, the lights off and the time after it: 7 h less 30
  // min is 6 h 30 min.
  EXPECT_EQ(canvas.TextsEqualTo("2026/03/01  lights off 22:30  (6 h 30 min)").size(), 1u);
  // The figures side by side: a row per figure, a column per night.
  EXPECT_EQ(canvas.TextsEqualTo("2026-03-01").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("2026-03-08").size(), 1u);
  const auto odi3Label = canvas.TextsEqualTo("ODI3 /h");
  const auto odiA = canvas.TextsEqualTo("27.0");
  const auto odiB = canvas.TextsEqualTo("1.9");
  ASSERT_EQ(odi3Label.size(), 1u);
  ASSERT_EQ(odiA.size(), 1u);
  ASSERT_EQ(odiB.size(), 1u);
  // The values share the label's row top, and the first night's column lies left of the second's.
  EXPECT_EQ(odiA[0]->box.top, odi3Label[0]->box.top);
  EXPECT_EQ(odiB[0]->box.top, odi3Label[0]->box.top);
  EXPECT_LT(odiA[0]->box.left, odiB[0]->box.left);
}

// The hour labels of a panel: the texts under its plot that start with "+".
std::vector<const RecordingCanvas::Text*> HourLabels(const RecordingCanvas& canvas,
                                                     const Rect& plot) {
  std::vector<const RecordingCanvas::Text*> labels;
  for (const auto& text : canvas.texts) {
    // Keeps texts starting with "+" whose top lies below the plot's top and less than 10 units
    // under its bottom, which keeps each stacked panel's labels apart.
    if (text.text.starts_with("+") && text.box.top > plot.top && text.box.top < plot.bottom + 10) {
      labels.push_back(&text);
    }
  }
  return labels;
}

TEST(NightComparePage, HourLabelsStayUnderThePlotAndClearOfEachOther) {
  // Eight whole hours after lights off: the last hour's tick is the plot's right edge.
  const std::array<ComparedNight, 2> nights = {SteadyNight(1, 22, 0, 8 * 3600, 95, 27.0),
                                               SteadyNight(8, 22, 30, 6 * 3600, 92, 1.9)};
  // A wide page and a narrow page; on both, every label must stay within the plot and clear of its
  // neighbour.
  for (const int width : {1600, 700}) {
    const Rect page{0, 0, width, 800};
    const ComparePageLayout layout = LayOutComparePage(page, nights);
    RecordingCanvas canvas;
    DrawComparePage(canvas, page, nights);
    for (const Rect& plot : layout.plots) {
      const auto labels = HourLabels(canvas, plot);
      ASSERT_GE(labels.size(), 3u) << width;
      // The first tick is lights off itself.
      EXPECT_EQ(labels.front()->text.substr(0, 5), "+0 h ");
      for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_GE(labels[i]->box.left, plot.left) << width << " " << labels[i]->text;
        EXPECT_LE(labels[i]->box.right, plot.right) << width << " " << labels[i]->text;
        if (i > 0) {
          EXPECT_LT(labels[i - 1]->box.right, labels[i]->box.left) << labels[i]->text;
        }
      }
    }
    if (width == 1600) {
      // lightsOff is left unset here, and the labels count eight hours from 22:00 and from 22:30.
      EXPECT_EQ(canvas.TextsEqualTo("+8 h  06:00").size(), 1u);
      EXPECT_EQ(canvas.TextsEqualTo("+8 h  06:30").size(), 1u);
    }
  }
}

TEST(NightComparePage, EachPanelNamesItsFileSoNightsOfOneDateAreToldApart) {
  std::array<ComparedNight, 2> nights = {SteadyNight(1, 22, 0, 2 * 3600, 95, 5),
                                         SteadyNight(1, 22, 0, 2 * 3600, 92, 30)};
  nights[0].fileName = "a01r.dat";
  nights[1].fileName = "a03r.dat";
  RecordingCanvas canvas;
  DrawComparePage(canvas, {0, 0, 1200, 800}, nights);
  EXPECT_EQ(canvas.TextsEqualTo("2026/03/01  lights off 22:00  (2 h)  a01r.dat").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("2026/03/01  lights off 22:00  (2 h)  a03r.dat").size(), 1u);
}

// A night that records motion has its desaturations with motion among the figures, beside the
// other night's empty cell, on the page.
TEST(NightComparePage, DesaturationsWithMotionStandBesideTheOtherNightsFigures) {
  std::array<ComparedNight, 2> nights = {SteadyNight(1, 22, 0, 2 * 3600, 95, 5),
                                         SteadyNight(2, 22, 0, 2 * 3600, 92, 30)};
  // Gives the first night a row with 3 desaturations with motion out of 40 ODI3 events and an ODI3
  // of 20.
  nights[0].row = MakeNightRow("2026-03-01 22:00:00", 2 * 3600, [](std::string_view name) {
    if (name == "desaturationsWithMotion") return std::optional<double>(3);
    if (name == "odi3Events") return std::optional<double>(40);
    return name == "odi3" ? std::optional<double>(20) : std::nullopt;
  });
  const Rect page{0, 0, 1200, 800};
  RecordingCanvas canvas;
  DrawComparePage(canvas, page, nights);
  const auto label = canvas.TextsEqualTo("Desat.+motion");
  const auto value = canvas.TextsEqualTo("3 of 40");
  ASSERT_EQ(label.size(), 1u);
  ASSERT_EQ(value.size(), 1u);
  EXPECT_EQ(value[0]->box.top, label[0]->box.top) << "on the label's line";
  // The motion row still lies inside the figures box.
  EXPECT_LE(value[0]->box.bottom, LayOutComparePage(page, nights).figures.bottom);
  const auto odi3 = canvas.TextsEqualTo("20.0");
  ASSERT_EQ(odi3.size(), 1u);
  // Left-aligned with the first night's ODI3 value, "20.0".
  EXPECT_EQ(value[0]->box.left, odi3[0]->box.left) << "in the first night's column";
}

TEST(NightComparePage, MissingReadingsBreakTheTrace) {
  std::array<ComparedNight, 2> nights = {SteadyNight(1, 22, 0, 3 * 3600, 95, 5),
                                         SteadyNight(2, 22, 0, 3 * 3600, 95, 5)};
  // SpO2 0 for the 100 seconds after the first hour marks those readings as missing.
  for (int second = 3600; second < 3700; ++second) nights[0].samples[second].bySpo2 = 0;
  RecordingCanvas canvas;
  DrawComparePage(canvas, {0, 0, 1200, 800}, nights);
  // The gap splits the first night's trace into two strokes, while the untouched second night
  // stays one.
  EXPECT_EQ(canvas.StrokesIn({200, 0, 0}).size(), 2u);
  EXPECT_EQ(canvas.StrokesIn({0, 0, 170}).size(), 1u);
}

}  // namespace
}  // namespace nivarel::views
