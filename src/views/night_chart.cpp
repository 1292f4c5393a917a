#include "views/night_chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "views/view_style.h"

namespace nivarel::views {
namespace {

constexpr int kChartLine = 18;
constexpr int kAxisWidth = 40;
constexpr double kAxisStep = 5;
constexpr Font kChartTitleFont{13, true, false};
constexpr Font kChartTextFont{13, false, false};
constexpr Color kCutOffGrey{150, 150, 150};
constexpr Color kNightPoint{20, 60, 160};

std::string RoundedNumber(double value) {
  return std::to_string(static_cast<long long>(std::lround(value)));
}

}  // namespace

std::span<const NightChart> NightCharts() {
  static const NightChart kCharts[] = {
      {"ODI4 (events per hour)", &NightRow::odi4Value, 0, 35, {5, 15, 30}},
      {"ODI3 (events per hour)", &NightRow::odi3Value, 0, 35, {5, 15, 30}},
      {"T90 (% of analysed time below 90 %)", &NightRow::t90Value, 0, 10, {}},
      {"Held nadir (%)", &NightRow::nadirValue, 50, 100, {}},
      {"Mean SpO2 (%)", &NightRow::meanSpo2Value, 80, 100, {}},
      {"Desaturation burden (%\u00b7min/h)", &NightRow::burdenValue, 0, 10, {}},
      {"Pulse-rise index (per hour)", &NightRow::pulseRiseValue, 0, 20, {}},
      {"Analysed time (hours)", &NightRow::analysedHours, 0, 10, {}},
      {"Recording time (hours)", &NightRow::recordingHours, 0, 10, {}},
  };
  return kCharts;
}

const NightChart& NightChartOf(std::optional<double> NightRow::*value) {
  const auto charts = NightCharts();
  return *std::find_if(charts.begin(), charts.end(),
                       [&](const NightChart& chart) { return chart.value == value; });
}

NightChartGeometry LayOutNightChart(const Rect& box, int titleHeight, const NightChart& chart,
                                    std::span<const NightRow> nights) {
  NightChartGeometry geometry;
  const Rect plot{box.left + kAxisWidth, box.top + titleHeight + 4, box.right - 10,
                  box.bottom - kChartLine};
  geometry.plot = plot;
  std::vector<std::pair<int, double>> values;  // day, value
  for (const NightRow& night : nights) {
    if (night.*chart.value) values.emplace_back(night.day, *(night.*chart.value));
  }
  double low = chart.low;
  double high = chart.high;
  for (const auto& value : values) {
    low = std::min(low, value.second);
    high = std::max(high, value.second);
  }
  // The axis ends on whole fives, so the numbers at its ends are the values there and no night
  // lies beyond them.
  geometry.low = std::floor(low / kAxisStep) * kAxisStep;
  geometry.high = std::ceil(high / kAxisStep) * kAxisStep;
  const auto y = [&](double value) {
    const double share = (value - geometry.low) / (geometry.high - geometry.low);
    return plot.bottom - 1 - static_cast<int>(std::lround(share * (plot.Height() - 2)));
  };
  for (const double cutOff : chart.cutOffs) geometry.cutOffYs.push_back(y(cutOff));
  if (nights.empty()) return geometry;
  const int first = nights.front().day;
  const int span = nights.back().day - first;
  // Nights of one date stand in the middle: an axis of one day has no start or end to show.
  const auto x = [&](int day) {
    if (span == 0) return (plot.left + plot.right) / 2;
    return plot.left + 8 +
           static_cast<int>(static_cast<long long>(day - first) * (plot.Width() - 16) / span);
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    geometry.points.push_back({x(values[i].first), y(values[i].second)});
    if (i > 0 && values[i].first - values[i - 1].first <= 1) {
      geometry.joins.emplace_back(geometry.points[i - 1], geometry.points[i]);
    }
  }
  return geometry;
}

void DrawNightChart(Canvas& canvas, const Rect& box, const NightChart& chart,
                    std::span<const NightRow> nights) {
  const NightChartGeometry geometry = LayOutNightChart(box, kChartLine, chart, nights);
  const Rect& plot = geometry.plot;
  canvas.SelectFont(kChartTitleFont);
  canvas.DrawText({box.left, box.top, box.right, box.top + kChartLine}, chart.title,
                  TextFormat::kSingleLine);
  canvas.SelectPen(style::kDefaultPen);
  canvas.FrameRect(plot);
  canvas.SelectFont(kChartTextFont);
  const auto label = [&](int y, double value) {
    canvas.DrawText({box.left, y - kChartLine / 2, plot.left - 4, y + kChartLine / 2},
                    RoundedNumber(value), TextFormat::kVCenter);
  };
  label(plot.bottom - 1, geometry.low);
  label(plot.top + 1, geometry.high);
  canvas.SelectPen({kCutOffGrey, 1, PenStyle::kDot});
  for (std::size_t i = 0; i < chart.cutOffs.size(); ++i) {
    canvas.Line({plot.left, geometry.cutOffYs[i]}, {plot.right - 1, geometry.cutOffYs[i]});
    label(geometry.cutOffYs[i], chart.cutOffs[i]);
  }
  // An empty plot says why, so it is not taken for a chart that failed to draw.
  if (geometry.points.empty()) {
    canvas.DrawText(plot, "No night has this figure.", TextFormat::kCenter);
  }
  if (nights.empty()) return;
  canvas.SelectPen({kNightPoint, 1, PenStyle::kSolid});
  for (const auto& [from, to] : geometry.joins) canvas.Line(from, to);
  for (const Point& point : geometry.points) {
    canvas.FillSolidRect({point.x - 3, point.y - 3, point.x + 4, point.y + 4}, kNightPoint);
  }
  const int lastWidth = canvas.TextWidth(nights.back().date);
  if (nights.front().day == nights.back().day) {
    const int left = (plot.left + plot.right - lastWidth) / 2;
    canvas.DrawText({left, plot.bottom + 2, left + lastWidth, box.bottom}, nights.back().date,
                    TextFormat::kSingleLine);
    return;
  }
  canvas.DrawText({plot.left, plot.bottom + 2, plot.left + 200, box.bottom}, nights.front().date,
                  TextFormat::kSingleLine);
  canvas.DrawText({plot.right - lastWidth, plot.bottom + 2, plot.right, box.bottom},
                  nights.back().date, TextFormat::kSingleLine);
}

}  // namespace nivarel::views
