#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "views/canvas.h"
#include "views/night_rows.h"

namespace nivarel::views {

// One figure of a patient's nights drawn across their dates.
struct NightChart {
  std::string_view title;
  std::optional<double> NightRow::*value;
  double low;   // the axis reaches at least this far down; a lower night lowers it
  double high;  // the axis reaches at least this far; a higher night raises it
  std::vector<double> cutOffs;
};

// The charts a patient's nights can be shown in, ODI4 first.
std::span<const NightChart> NightCharts();
// The chart of one figure of NightRow.
const NightChart& NightChartOf(std::optional<double> NightRow::*value);

// Where a chart's parts lie in its box. A night is a point at its date (nights of one date in the
// middle); nights at most a day apart are joined by a line, so a night missing from a run of
// consecutive nights leaves a gap. The axis widens to whole fives beyond the lowest and highest
// night.
struct NightChartGeometry {
  Rect plot;
  double low = 0;                              // the value at the bottom of the plot
  double high = 0;                             // the value at the top of the plot
  std::vector<Point> points;                   // one per night that has the figure, by date
  std::vector<std::pair<Point, Point>> joins;  // lines between neighbouring points
  std::vector<int> cutOffYs;                   // one per cut-off
};
NightChartGeometry LayOutNightChart(const Rect& box, int titleHeight, const NightChart& chart,
                                    std::span<const NightRow> nights);

// The chart's title, axis, cut-offs (dotted), points and joins, and the first and last dates.
void DrawNightChart(Canvas& canvas, const Rect& box, const NightChart& chart,
                    std::span<const NightRow> nights);

}  // namespace nivarel::views
