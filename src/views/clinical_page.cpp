#include "views/clinical_page.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/motion_overlap.h"
#include "views/analysis_page.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

constexpr int kRowHeight = 14;

struct FigureRow {
  std::string_view label;
  std::string value;
  std::string share;  // of valid time, where the figure is a time
};

std::string Fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string ShareText(double percent) {
  return Fixed(percent, 1) + " %";
}

std::vector<FigureRow> FigureRows(const ClinicalFigures& f) {
  std::vector<FigureRow> rows = {{
      {"Valid time (s)", IntText(f.validSeconds), ""},
      {"No reading (s)", IntText(NoReadingSeconds(f)), ""},
      {"Time below 50 %, not analysed (s)", IntText(f.below50Seconds), ""},
      {"Artefacts left out (s)", IntText(f.artefactSeconds), ""},
      {"SpO2 nadir (%)", IntText(f.spo2Nadir), ""},
      {"SpO2 mean (%)", Fixed(f.spo2Mean, 1), ""},
      {"SpO2 median (%)", Fixed(f.spo2Median, 1), ""},
      {"Pulse rate lowest (bpm)", IntText(f.prMin), ""},
      {"Pulse rate mean (bpm)", Fixed(f.prMean, 1), ""},
      {"Pulse rate highest (bpm)", IntText(f.prMax), ""},
      {"Time SpO2 below 90 % (s)", IntText(f.below90Seconds), ShareText(f.below90Share)},
      {"Time SpO2 at or below 88 % (s)", IntText(f.atOrBelow88Seconds),
       ShareText(f.atOrBelow88Share)},
      {"Time SpO2 below 80 % (s)", IntText(f.below80Seconds), ShareText(f.below80Share)},
      {"Home-oxygen rule (88 % for 300 s)", f.homeOxygenRule ? "met" : "not met", ""},
      {"Area below 90 % (points)", Fixed(f.area90, 2), ""},
      {"ODI 3 %: events", IntText(f.odi3Events), ""},
      {"ODI 3 %: events per hour", Fixed(f.odi3, 1), ""},
      {"ODI 4 %: events", IntText(f.odi4Events), ""},
      {"ODI 4 %: events per hour", Fixed(f.odi4, 1), ""},
      {"Desaturation burden (%·min/h)", Fixed(f.desaturationBurden, 1), ""},
      {"Long falls (over 2 min)", IntText(f.longFalls), ""},
      {"Pulse-rate rises per hour", Fixed(f.pulseRiseIndex, 1), ""},
  }};
  if (f.desaturationsWithMotion) {
    rows.push_back({"Desaturations with motion", IntText(*f.desaturationsWithMotion), ""});
  }
  return rows;
}

constexpr std::array<std::string_view, 10> kDefinitions = {
    "Valid: SpO2 from 50 to 100 %, pulse rate from 20 to 250 bpm; other values (0, 127, 255) are "
    "missing readings.",
    "Valid time: seconds with a valid SpO2. SpO2 figures use only valid SpO2, pulse figures only "
    "valid pulse rates.",
    "Median: the middle valid SpO2 in order; with an even number of seconds, the mean of the two "
    "middle ones.",
    "Time below a limit: seconds of valid SpO2 under it; the share is of valid time.",
    "Home-oxygen rule: met when SpO2 is at or below 88 % for 300 seconds (5 minutes) or more in "
    "all.",
    "Area below 90 %: the sum of (90 - SpO2) over valid seconds below 90, divided by valid "
    "seconds.",
    "Nadir: the lowest SpO2 held for 2 valid seconds; artefacts (jumps over 4 points/s, settling "
    "after a gap) left out.",
    "Desaturation: SpO2 3 points below the usual level of the 2 min before, for 10 s, until back "
    "within 2.",
    "ODI 3 % / 4 %: desaturations of at least 3 / 4 points, per hour of valid time; up to 3 "
    "missing seconds bridged.",
    "Desaturation burden: the area between baseline and SpO2 over all desaturations (%·min) per "
    "hour of valid time.",
};

// Returns the bottom of the table.
int DrawFigureTable(Canvas& canvas, const Rect& area, const ClinicalFigures& figures) {
  const auto [sL, sT, sR, sB] = area;
  const int width = sR - sL;
  const int valueLeft = sL + width * 50 / 100;
  const int shareLeft = sL + width * 70 / 100;
  const auto row = [&, sL = sL, sR = sR](int top, std::string_view label, std::string_view value,
                                         std::string_view share) {
    canvas.DrawText({sL, top, valueLeft - 5, top + kRowHeight}, label, TextFormat::kSingleLine);
    canvas.DrawText({valueLeft + 5, top, shareLeft, top + kRowHeight}, value,
                    TextFormat::kSingleLine);
    canvas.DrawText({shareLeft, top, sR, top + kRowHeight}, share, TextFormat::kSingleLine);
  };
  canvas.SelectFont(style::kSmallBoldFont);
  row(sT, "Clinical Figures on Valid Data", "Value", "Share of valid time");
  canvas.SelectFont(style::kSmallFont);
  const auto rows = FigureRows(figures);
  int top = sT + kRowHeight + 2;
  for (const FigureRow& r : rows) {
    row(top, r.label, r.value, r.share);
    top += kRowHeight;
  }
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({sL - 10, sT + kRowHeight}, {sR, sT + kRowHeight});
  canvas.Line({valueLeft, sT}, {valueLeft, top});
  canvas.Line({sL - 10, top}, {sR, top});
  return top;
}

void DrawDefinitions(Canvas& canvas, const Rect& area, int top, const ClinicalFigures& figures) {
  canvas.SelectFont(style::kSmallBoldFont);
  canvas.DrawText({area.left, top, area.right, top + kRowHeight}, "Definitions",
                  TextFormat::kSingleLine);
  canvas.SelectFont(style::kSmallFont);
  const std::string motion =
      "Desaturations with motion: those with movement recorded during "
      "them or in the " +
      IntText(kMotionLeadSeconds) + " s before; still counted in every index.";
  std::vector<std::string_view> definitions(kDefinitions.begin(), kDefinitions.end());
  if (figures.desaturationsWithMotion) definitions.push_back(motion);
  for (const std::string_view definition : definitions) {
    top += kRowHeight;
    canvas.DrawText({area.left, top, area.right, top + kRowHeight}, definition,
                    TextFormat::kSingleLine);
  }
}

}  // namespace

void DrawClinicalPage(Canvas& canvas, const Rect& draw, bool paper, const ClinicalScene& scene) {
  const std::optional<Rect> area =
      DrawReportSheet(canvas, draw, paper, scene.store, scene.settings);
  if (!area) return;
  const int tableBottom = DrawFigureTable(canvas, *area, scene.figures);
  DrawDefinitions(canvas, *area, tableBottom + 10, scene.figures);
}

}  // namespace nivarel::views
