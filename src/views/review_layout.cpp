#include "views/review_layout.h"

#include <algorithm>

#include "analysis/clinical_figures.h"

namespace nivarel::views {
namespace {

// Heights and margins of the page in logical units.
// Tall enough that the title stays clear of the top label of the SpO2 axis below it.
constexpr int kHeaderHeight = 34;
constexpr int kAxisLabelWidth = 48;
constexpr int kRightMargin = 12;
constexpr int kPlotGap = 16;
constexpr int kTimeAxisHeight = 32;
constexpr int kOverviewHeight = 36;
constexpr int kOverviewGap = 6;
constexpr int kFiguresMargin = 4;  // above the panel's first band and below its last
constexpr int kMotionHeight = 40;
constexpr int kMotionGap = 6;

// A window needs room for an event and a quarter of it, at least half a minute, on each side.
int EventMargin(int duration) {
  return std::max(duration / 4, 30);
}

void AddSecond(ColumnRange& range, int value, bool valid) {
  if (!valid) {
    range.missing = true;
    return;
  }
  const auto v = static_cast<std::uint8_t>(value);
  if (!range.valid) {
    range.low = range.high = v;
    range.valid = true;
    return;
  }
  range.low = std::min(range.low, v);
  range.high = std::max(range.high, v);
}

int RoundDownTo(int value, int step) {
  return value >= 0 ? value / step * step : -((-value + step - 1) / step * step);
}

}  // namespace

std::vector<int> ZoomSpans(int night) {
  std::vector<int> spans;
  for (const int span : kZoomSpans) {
    if (span < night) spans.push_back(span);
  }
  spans.push_back(std::max(night, 1));
  return spans;
}

int ZoomStepOf(std::span<const int> spans, int span) {
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i] >= span) return static_cast<int>(i);
  }
  return static_cast<int>(spans.size()) - 1;
}

TimeWindow ClampWindow(TimeWindow window, int night) {
  const int span = std::clamp(window.span, 1, std::max(night, 1));
  return {std::clamp(window.first, 0, std::max(night - span, 0)), span};
}

TimeWindow ZoomAround(TimeWindow window, int span, int anchor, int night) {
  if (window.span <= 0) return ClampWindow({0, span}, night);
  const auto before = static_cast<std::int64_t>(anchor - window.first) * span / window.span;
  return ClampWindow({anchor - static_cast<int>(before), span}, night);
}

TimeWindow CentredOn(int second, int span, int night) {
  return ClampWindow({second - span / 2, span}, night);
}

TimeWindow WindowShowing(int start, int duration, std::span<const int> spans, int night) {
  const int needed = duration + 2 * EventMargin(duration);
  const int span =
      spans.empty() ? needed : spans[static_cast<std::size_t>(ZoomStepOf(spans, needed))];
  return CentredOn(start + duration / 2, span, night);
}

SecondRange ColumnSeconds(TimeWindow window, int columns, int column) {
  const std::int64_t span = window.span;
  const int begin = window.first + static_cast<int>(column * span / columns);
  const int end = window.first + static_cast<int>((column + 1) * span / columns);
  return {begin, std::max(end, begin + 1)};
}

void SummariseColumns(std::span<const SampleRecord> samples, TimeWindow window, int columns,
                      ColumnSummaries& out) {
  const auto count = static_cast<std::size_t>(std::max(columns, 0));
  out.spo2.assign(count, {});
  out.pr.assign(count, {});
  const int last = static_cast<int>(samples.size());
  for (int c = 0; c < columns; ++c) {
    const SecondRange seconds = ColumnSeconds(window, columns, c);
    ColumnRange& spo2 = out.spo2[static_cast<std::size_t>(c)];
    ColumnRange& pr = out.pr[static_cast<std::size_t>(c)];
    for (int s = std::max(seconds.begin, 0); s < std::min(seconds.end, last); ++s) {
      const SampleRecord& sample = samples[static_cast<std::size_t>(s)];
      // Readings below 50 % are drawn: they are readings, only not analysed.
      AddSecond(spo2, sample.bySpo2, IsValidSpo2(sample.bySpo2) || IsBelow50Spo2(sample.bySpo2));
      AddSecond(pr, sample.byPulseRate, IsValidPulseRate(sample.byPulseRate));
    }
  }
}

void SummariseMotion(std::span<const std::uint8_t> motion, TimeWindow window, int columns,
                     ColumnSummaries& out) {
  out.motion.assign(static_cast<std::size_t>(std::max(columns, 0)), 0);
  const int last = static_cast<int>(motion.size());
  for (int c = 0; c < columns; ++c) {
    const SecondRange seconds = ColumnSeconds(window, columns, c);
    std::uint8_t& highest = out.motion[static_cast<std::size_t>(c)];
    for (int s = std::max(seconds.begin, 0); s < std::min(seconds.end, last); ++s) {
      highest = std::max(highest, motion[static_cast<std::size_t>(s)]);
    }
  }
}

ValueAxis Spo2AxisFor(Spo2AxisChoice choice, int nadir) {
  if (choice == Spo2AxisChoice::kClassic) return {0, 100, 20};
  const int low = nadir > 0 ? std::min(90, RoundDownTo(nadir - 1, 5)) : 90;
  const int range = 100 - low;
  return {low, 100, range <= 10 ? 2 : range <= 30 ? 5 : 10};
}

ValueAxis PulseAxisFor(int lowest, int highest) {
  if (highest <= 0) return {40, 120, 20};
  int low = std::max(RoundDownTo(lowest - 5, 10), 0);
  int high = RoundDownTo(highest + 14, 10);
  while (high - low < 40) {
    high += 10;
    if (high - low < 40 && low >= 10) low -= 10;
  }
  const int range = high - low;
  return {low, high, range <= 60 ? 10 : range <= 150 ? 20 : 50};
}

int ValueRow(const ValueAxis& axis, const Rect& plot, int value) {
  const int v = std::clamp(value, axis.low, axis.high);
  const int rows = std::max(plot.Height() - 1, 0);
  return plot.bottom - 1 - (v - axis.low) * rows / std::max(axis.high - axis.low, 1);
}

ReviewLayout LayOutReviewPage(const Rect& draw, bool motion, int figureBands) {
  const int figuresHeight = 2 * kFiguresMargin + std::max(figureBands, 1) * kFigureBandHeight;
  ReviewLayout l;
  l.draw = draw;
  const int left = draw.left + kAxisLabelWidth;
  const int right = std::max(draw.right - kRightMargin, left);
  l.header = {draw.left, draw.top, draw.right, draw.top + kHeaderHeight};
  l.figures = {draw.left, std::max(draw.bottom - figuresHeight, l.header.bottom), draw.right,
               draw.bottom};
  const int overviewBottom = std::max(l.figures.top - kOverviewGap, l.header.bottom);
  l.overview = {left, std::max(overviewBottom - kOverviewHeight, l.header.bottom), right,
                overviewBottom};
  const int plotsBottom = std::max(l.overview.top - kTimeAxisHeight, l.header.bottom);
  l.timeAxis = {left, plotsBottom, right, plotsBottom + kTimeAxisHeight};
  // The motion strip keeps its height; the SpO2 and pulse plots share what is left.
  const int motionHeight =
      motion ? std::min(kMotionHeight, std::max(plotsBottom - l.header.bottom, 0) / 4) : 0;
  const int curvesBottom = motionHeight > 0
                               ? std::max(plotsBottom - motionHeight - kMotionGap, l.header.bottom)
                               : plotsBottom;
  if (motionHeight > 0) l.motionPlot = {left, curvesBottom + kMotionGap, right, plotsBottom};
  const int plotsHeight = std::max(curvesBottom - l.header.bottom - kPlotGap, 0);
  const int spo2Height = plotsHeight * 3 / 5;
  l.spo2Plot = {left, l.header.bottom, right, l.header.bottom + spo2Height};
  l.prPlot = {left, curvesBottom - (plotsHeight - spo2Height), right, curvesBottom};
  return l;
}

// The first column whose seconds reach past `second`: with a second or more per column the
// column holding it, with fewer the first column showing it.
int ColumnOfSecond(const Rect& plot, TimeWindow window, int second) {
  if (window.span <= 0) return plot.left;
  const std::int64_t columns = plot.Width();
  const std::int64_t span = window.span;
  const std::int64_t s = second - window.first;
  const auto ceilDiv = [](std::int64_t a, std::int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -(-a / b);
  };
  const std::int64_t column =
      span >= columns ? ceilDiv((s + 1) * columns, span) - 1 : ceilDiv(s * columns, span);
  return plot.left + static_cast<int>(column);
}

std::optional<int> SecondUnder(const ReviewLayout& layout, TimeWindow window, Point at) {
  const bool over =
      layout.spo2Plot.Contains(at) || layout.prPlot.Contains(at) || layout.motionPlot.Contains(at);
  if (!over || window.span <= 0) return std::nullopt;
  const auto column = static_cast<std::int64_t>(at.x - layout.spo2Plot.left);
  return window.first + static_cast<int>(column * window.span / layout.Columns());
}

int OverviewSecondAt(const ReviewLayout& layout, int night, int x) {
  const int width = layout.overview.Width();
  if (width <= 0 || night <= 0) return 0;
  const int column = std::clamp(x - layout.overview.left, 0, width - 1);
  return static_cast<int>(static_cast<std::int64_t>(column) * night / width);
}

Rect OverviewWindowRect(const ReviewLayout& layout, int night, TimeWindow window) {
  const Rect& o = layout.overview;
  const TimeWindow whole{0, std::max(night, 1)};
  const int left = ColumnOfSecond(o, whole, window.first);
  const int right = std::max(ColumnOfSecond(o, whole, window.End()), left + 2);
  return {left, o.top, std::min(right, o.right), o.bottom};
}

}  // namespace nivarel::views
