/*
 * Checks the clinical page drawn onto a RecordingCanvas at A4 paper size. Each figure must appear
 * exactly once with its rounding, and the definitions must close the page one line each at even
 * spacing. A second test covers the rule not met and a store with no samples.
 */
#include "views/clinical_page.h"

#include <gtest/gtest.h>

#include "recording_canvas.h"
#include "view_fixtures.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;
using testing::StoreWithSamples;

// An A4 sheet's printable area in 1/96 inch.
constexpr Rect kPaper{0, 0, 746, 1075};

ClinicalFigures SomeFigures() {
  // The values show the rounding: 95.26 becomes "95.3", 1.498 "1.5 %", 1.08 "1.1 %", 0.0456 "0.05"
  // and 12.34 "12.3".
  return {.validSeconds = 28700,
          .invalidSeconds = 100,
          .spo2Nadir = 81,
          .spo2Mean = 95.26,
          .spo2Median = 95.5,
          .prMin = 48,
          .prMean = 63.04,
          .prMax = 112,
          .below90Seconds = 430,
          .atOrBelow88Seconds = 310,
          .below80Seconds = 0,
          .below90Share = 1.498,
          .atOrBelow88Share = 1.08,
          .homeOxygenRule = true,
          .area90 = 0.0456,
          .odi3Events = 40,
          .odi3 = 5.017,
          .odi4Events = 21,
          .odi4 = 2.634,
          .desaturationBurden = 12.34};
}

TEST(ClinicalPage, HeaderFiguresAndOneLinePerDefinition) {
  const auto store = StoreWithSamples(1800);
  const ClinicalFigures figures = SomeFigures();
  RecordingCanvas canvas;
  DrawClinicalPage(canvas, kPaper, true, {*store, figures, {}});

  // On paper the sheet, the second fill, covers the whole printable rectangle.
  EXPECT_EQ(canvas.fills[1].rect, kPaper);
  EXPECT_EQ(canvas.TextsEqualTo("PatientData").size(), 1u);
  EXPECT_EQ(canvas.TextsEqualTo("10/05/28").size(), 2u);
  for (const char* text : {"Clinical Figures on Valid Data",
                           "28700",
                           "100",
                           "81",
                           "95.3",
                           "95.5",
                           "48",
                           "63.0",
                           "112",
                           "430",
                           "1.5 %",
                           "310",
                           "1.1 %",
                           "0.0 %",
                           "met",
                           "0.05",
                           "40",
                           "5.0",
                           "21",
                           "2.6",
                           "Desaturation burden (%·min/h)",
                           "12.3"}) {
    // Exactly one match each, so no figure is drawn twice or with another rounding.
    EXPECT_EQ(canvas.TextsEqualTo(text).size(), 1u) << text;
  }

  const auto definitions = canvas.TextsEqualTo("Definitions");
  ASSERT_EQ(definitions.size(), 1u);
  const auto first = std::find_if(canvas.texts.begin(), canvas.texts.end(),
                                  [](const auto& t) { return t.text == "Definitions"; });
  // The heading and ten definition lines are the last eleven texts drawn.
  ASSERT_EQ(canvas.texts.end() - first, 11);
  int top = first->box.top;
  for (auto line = first + 1; line != canvas.texts.end(); ++line) {
    EXPECT_EQ(line->format, TextFormat::kSingleLine) << line->text;
    // Each line's top lies 14 units below the previous line's top.
    EXPECT_EQ(line->box.top, top + 14) << line->text;
    EXPECT_LE(line->box.bottom, kPaper.bottom) << line->text;
    // Liberation Sans averages about 6 units a character at this height: the line fits.
    EXPECT_LE(static_cast<int>(line->text.size()) * 6, line->box.Width()) << line->text;
    top = line->box.top;
  }
}

TEST(ClinicalPage, RuleNotMetAndNoSamples) {
  const auto store = StoreWithSamples(10);
  // A default ClinicalFigures draws "not met".
  const ClinicalFigures figures;
  RecordingCanvas canvas;
  DrawClinicalPage(canvas, kPaper, true, {*store, figures, {}});
  EXPECT_EQ(canvas.TextsEqualTo("not met").size(), 1u);

  const auto empty = StoreWithSamples(0);
  RecordingCanvas blank;
  // With no samples the screen page shows only the background and the sheet, with no text.
  DrawClinicalPage(blank, {0, 0, 1000, 700}, false, {*empty, figures, {}});
  EXPECT_EQ(blank.fills.size(), 2u);
  EXPECT_EQ(blank.fills[0].color, style::kAnalysisBackground);
  EXPECT_TRUE(blank.texts.empty());
}

}  // namespace
}  // namespace nivarel::views
