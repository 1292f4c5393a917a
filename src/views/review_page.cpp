/*
 * Paints the review page onto a Canvas from a ReviewLayout and a ReviewScene: header, SpO2 and
 * pulse-rate plots, an optional motion strip, time axis, pointer readout, a whole-night overview
 * and the clinical figures panel. DrawReviewPage fixes the order: every plot's ground goes down
 * before any curve, so shading never covers a trace. The caller's ColumnSummaries serves as
 * scratch, summarised for the window for the plots and then overwritten for the whole night by the
 * overview. The figures panel is measured with the canvas's font, so FigureBands also needs a
 * canvas.
 */
#include "views/review_page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "views/view_style.h"

namespace nivarel::views {
namespace {

// Also sets the header's right margin, kTickSpacing / 6 = 15 columns.
constexpr int kTickSpacing = 90;  // columns between time labels at least
constexpr int kFigureLabelWidth = 100;
constexpr int kReadoutHeight = 18;

// The precision is passed as an argument to printf's "%.*f", so Fixed(4.06, 1) gives "4.1".
std::string Fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// A run of columns [from, to) filled across the height of `plot`.
void FillColumns(Canvas& canvas, const Rect& plot, int from, int to, Color color) {
  // The run is clipped to the plot's columns; a run that lies wholly outside it draws nothing.
  const int left = std::max(from, plot.left);
  const int right = std::min(to, plot.right);
  if (left < right) canvas.FillSolidRect({left, plot.top, right, plot.bottom}, color);
}

void DrawMissingBands(Canvas& canvas, const Rect& plot, std::span<const ColumnRange> columns) {
  int c = 0;
  const int count = static_cast<int>(columns.size());
  // Fills each maximal run of missing columns as one rectangle: columns 3, 4, 5 and 9 missing give
  // two fills, [3, 6) and [9, 10), offset by plot.left.
  while (c < count) {
    if (!columns[static_cast<std::size_t>(c)].missing) {
      ++c;
      continue;
    }
    const int from = c;
    while (c < count && columns[static_cast<std::size_t>(c)].missing) ++c;
    FillColumns(canvas, plot, plot.left + from, plot.left + c, style::kMissingBand);
  }
}

void ShadeEvents(Canvas& canvas, const Rect& plot, const ReviewScene& scene, bool desaturations) {
  const auto& events = scene.night.events;
  // The loop uses indices because selectedEvent is an index into the night's events.
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ReviewEvent& e = events[i];
    if (e.IsDesaturation() != desaturations) continue;
    // Skips events wholly outside the window; one that crosses an edge is clipped by FillColumns.
    if (e.start >= scene.window.End() || e.start + e.duration <= scene.window.first) continue;
    const bool selected = scene.selectedEvent == static_cast<int>(i);
    const Color color =
        desaturations ? (selected ? style::kSelectedDesaturationShade : style::kDesaturationShade)
                      : (selected ? style::kSelectedPulseEventShade : style::kPulseEventShade);
    const int from = ColumnOfSecond(plot, scene.window, e.start);
    // An event is at least one column wide, so a short event in a long window stays visible.
    const int to = std::max(ColumnOfSecond(plot, scene.window, e.start + e.duration), from + 1);
    FillColumns(canvas, plot, from, to, color);
  }
}

void DrawValueGrid(Canvas& canvas, const Rect& plot, const ValueAxis& axis, int labelLeft) {
  canvas.SelectFont(style::kSmallFont);
  // Starts at the first multiple of grid at or above low: low 83 with grid 5 gives (83 + 4) / 5 *
  // 5 = 85.
  for (int v = (axis.low + axis.grid - 1) / axis.grid * axis.grid; v <= axis.high; v += axis.grid) {
    const int y = ValueRow(axis, plot, v);
    canvas.SelectPen(style::kReviewGridPen);
    canvas.Line({plot.left, y}, {plot.right, y});
    // The label sits in a 14-row box centred on the line, between labelLeft and four columns left
    // of the plot.
    canvas.DrawText({labelLeft, y - 7, plot.left - 4, y + 7}, std::to_string(v),
                    TextFormat::kCenter);
  }
}

// The curve through each column's lowest and highest value, broken where a column has no valid
// reading. Each column starts at the extreme nearer the previous column's end.
void DrawCurve(Canvas& canvas, const Rect& plot, const ValueAxis& axis,
               std::span<const ColumnRange> columns, const Pen& pen) {
  canvas.SelectPen(pen);
  std::vector<Point> run;
  const auto flush = [&] {
    // A lone point is widened to two so that Polyline draws a visible dot.
    if (run.size() == 1) run.push_back({run[0].x + 1, run[0].y});
    if (!run.empty()) canvas.Polyline(run);
    run.clear();
  };
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ColumnRange& r = columns[c];
    if (!r.valid) {
      // An invalid column ends the current run, leaving a gap in the curve.
      flush();
      continue;
    }
    const int x = plot.left + static_cast<int>(c);
    int top = ValueRow(axis, plot, r.high);
    int bottom = ValueRow(axis, plot, r.low);
    // Starting at the nearer extreme avoids a zigzag: if the run ended at row 40 and this column
    // spans rows 38 to 60, it goes 38 then 60; if it ended at 62, it goes 60 then 38.
    if (!run.empty() && std::abs(run.back().y - bottom) < std::abs(run.back().y - top)) {
      std::swap(top, bottom);
    }
    run.push_back({x, top});
    // A column whose low and high fall on the same row adds one point.
    if (bottom != top) run.push_back({x, bottom});
  }
  flush();
}

// Holds a reference to a layout rectangle and axis, and a view of summary columns, so a PlotSpec
// must not outlive them or a later SummariseColumns.
struct PlotSpec {
  const Rect& plot;
  const ValueAxis& axis;
  std::span<const ColumnRange> columns;
  Pen pen;
  std::string_view title;
  bool desaturations;
};

// Diagonal lines across the columns [from, to) of `plot`.
void Hatch(Canvas& canvas, const Rect& plot, int from, int to) {
  constexpr int kHatchSpacing = 8;
  const int left = std::max(from, plot.left);
  const int right = std::min(to, plot.right);
  const int height = plot.Height();
  canvas.SelectPen(style::kExcludedHatchPen);
  // Each line rises one row a column; only its part between `left` and `right` is drawn.
  const int offset = ((left - height - plot.left) % kHatchSpacing + kHatchSpacing) % kHatchSpacing;
  // firstStart lies on the 8-column grid anchored at plot.left, at or before left - height, so
  // every line that crosses [left, right) is visited and separate stretches line up. The added
  // kHatchSpacing turns C++'s negative remainder positive: plot.left 50, left 60 and height 20
  // give offset 6 and firstStart 34.
  const int firstStart = left - height - offset;
  for (int x = firstStart; x < right; x += kHatchSpacing) {
    const int a = std::max(x, left);
    const int b = std::min(x + height, right);
    // Lines that end before left or start after right are skipped.
    if (a < b) canvas.Line({a, plot.bottom - (a - x)}, {b, plot.bottom - (b - x)});
  }
}

// Seconds outside the analysis period greyed, excluded stretches hatched, the selection yellow.
void ShadeEdits(Canvas& canvas, const Rect& plot, const ReviewScene& scene) {
  const TimeWindow& w = scene.window;
  const auto column = [&](int second) {
    // Clamping to the window first makes a span that begins before it start at the plot's left
    // edge.
    return ColumnOfSecond(plot, w, std::clamp(second, w.first, w.End()));
  };
  const SecondSpan& period = scene.night.analysis.period;
  // When the period begins before the window, column() gives the left edge and nothing is filled.
  FillColumns(canvas, plot, plot.left, column(period.begin), style::kOutsidePeriodShade);
  // Only a period that ends inside the window shades its right part.
  if (period.end < w.End()) {
    FillColumns(canvas, plot, column(period.end), plot.right, style::kOutsidePeriodShade);
  }
  for (const SecondSpan& s : scene.night.analysis.excluded) {
    if (s.end <= w.first || s.begin >= w.End()) continue;
    const int from = column(s.begin);
    // At least one column, as for events.
    const int to = std::max(column(s.end), from + 1);
    FillColumns(canvas, plot, from, to, style::kExcludedFill);
    Hatch(canvas, plot, from, to);
  }
  if (scene.selection && scene.selection->end > w.first && scene.selection->begin < w.End()) {
    const int from = column(scene.selection->begin);
    FillColumns(canvas, plot, from, std::max(column(scene.selection->end), from + 1),
                style::kSelectionShade);
  }
}

// A vertical line at column `x` across every plot of the page.
void LineThroughPlots(Canvas& canvas, const ReviewLayout& layout, int x) {
  for (const Rect* plot : {&layout.spo2Plot, &layout.prPlot, &layout.motionPlot}) {
    // A zero-height rectangle, such as the motion plot of a night without motion, is skipped.
    if (plot->Height() > 0) canvas.Line({x, plot->top}, {x, plot->bottom});
  }
}

// A labelled line at lights off and at lights on.
void DrawPeriodMarkers(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene) {
  const NightEdits& edits = scene.night.edits;
  canvas.SelectFont(style::kSmallBoldFont);
  for (const auto& [mark, label] :
       {std::pair{&edits.lightsOff, "Lights off"}, std::pair{&edits.lightsOn, "Lights on"}}) {
    // An unset lights-off or lights-on mark draws nothing.
    if (!*mark) continue;
    const int second = (*mark)->second;
    // Unlike the event shading, the window's end is inclusive, so a mark exactly at the end is
    // drawn on the right border.
    if (second < scene.window.first || second > scene.window.End()) continue;
    const int x = ColumnOfSecond(layout.spo2Plot, scene.window, second);
    canvas.SelectPen(style::kPeriodMarkerPen);
    LineThroughPlots(canvas, layout, x);
    const bool off = mark == &edits.lightsOff;
    const int top = layout.spo2Plot.bottom - 18;
    // Lights off labels to the right of its line and lights on to the left, each 87 columns wide,
    // 18 rows above the SpO2 plot's bottom.
    canvas.DrawText(off ? Rect{x + 3, top, x + 90, top + 16} : Rect{x - 90, top, x - 3, top + 16},
                    label, TextFormat::kSingleLine);
  }
}

// Below 50 % the SpO2 plot is tinted and says that its readings are not analysed.
void MarkOutsideAnalysedRange(Canvas& canvas, const Rect& plot, const ValueAxis& axis) {
  // An axis that starts at or above kValidSpo2Low has no region below the analysed range to tint.
  if (axis.low >= kValidSpo2Low) return;
  const int top = ValueRow(axis, plot, kValidSpo2Low);
  canvas.FillSolidRect({plot.left, top, plot.right, plot.bottom}, style::kOutsideRangeBand);
  canvas.SelectFont(style::kSmallFont);
  canvas.DrawText({plot.left + 4, top + 2, plot.right, top + 16}, "below 50 %: not analysed",
                  TextFormat::kSingleLine);
}

// The plot's ground: white, the range outside the analysis, the edits, missing readings, events and
// the value grid.
void DrawPlotGround(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene,
                    const PlotSpec& spec) {
  canvas.FillSolidRect(spec.plot, style::kWhite);
  // Later fills cover earlier ones: edit shading over the tint, missing bands over edits, events
  // over both, and grid lines on top.
  if (spec.desaturations) MarkOutsideAnalysedRange(canvas, spec.plot, spec.axis);
  ShadeEdits(canvas, spec.plot, scene);
  DrawMissingBands(canvas, spec.plot, spec.columns);
  ShadeEvents(canvas, spec.plot, scene, spec.desaturations);
  DrawValueGrid(canvas, spec.plot, spec.axis, layout.draw.left);
}

void DrawPlotCurve(Canvas& canvas, const PlotSpec& spec) {
  DrawCurve(canvas, spec.plot, spec.axis, spec.columns, spec.pen);
  canvas.SelectPen(style::kReviewFramePen);
  canvas.FrameRect(spec.plot);
  canvas.SelectFont(style::kSmallBoldFont);
  canvas.DrawText({spec.plot.left + 4, spec.plot.top + 2, spec.plot.right, spec.plot.top + 18},
                  spec.title, TextFormat::kSingleLine);
}

bool ShowsMotion(const ReviewLayout& layout, const ReviewScene& scene) {
  // A strip shorter than 2 rows, or a night without motion, shows no motion.
  return layout.motionPlot.Height() >= 2 && scene.night.HasMotion();
}

// The motion strip's ground: the edits and the desaturations, so that motion during one shows.
void DrawMotionGround(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene) {
  if (!ShowsMotion(layout, scene)) return;
  canvas.FillSolidRect(layout.motionPlot, style::kWhite);
  ShadeEdits(canvas, layout.motionPlot, scene);
  ShadeEvents(canvas, layout.motionPlot, scene, true);
}

// Each column's highest motion level as a bar from the bottom, on a scale up to the night's
// highest level.
void DrawMotionBars(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene,
                    ColumnSummaries& summaries) {
  if (!ShowsMotion(layout, scene)) return;
  const Rect& plot = layout.motionPlot;
  // Fills summaries.motion for the window only; the SpO2 and pulse columns in the same object are
  // left for the plots.
  SummariseMotion(scene.night.motion, scene.window, layout.Columns(), summaries);
  // The scale runs to the night's highest level, not the window's, so bars compare across windows;
  // the max with 1 keeps the axis from having zero height.
  const ValueAxis axis{0, std::max(scene.night.highestMotion, 1), 1};
  canvas.SelectPen(style::kMotionPen);
  for (std::size_t c = 0; c < summaries.motion.size(); ++c) {
    const int level = summaries.motion[c];
    // Level 0 leaves the column empty.
    if (level == 0) continue;
    const int x = plot.left + static_cast<int>(c);
    canvas.Line({x, plot.bottom - 1}, {x, ValueRow(axis, plot, level)});
  }
  canvas.SelectPen(style::kReviewFramePen);
  canvas.FrameRect(plot);
  canvas.SelectFont(style::kSmallFont);
  canvas.DrawText({layout.draw.left, plot.top, plot.left - 4, plot.top + 14},
                  std::to_string(axis.high), TextFormat::kCenter);
  canvas.DrawText({layout.draw.left, plot.bottom - 14, plot.left - 4, plot.bottom}, "0",
                  TextFormat::kCenter);
  canvas.SelectFont(style::kSmallBoldFont);
  canvas.DrawText({plot.left + 4, plot.top + 1, plot.right, plot.top + 17}, "Motion",
                  TextFormat::kSingleLine);
}

void DrawTimeAxis(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene) {
  const Rect& axis = layout.timeAxis;
  canvas.SelectFont(style::kSmallFont);
  for (const TimeTick& tick : TimeTicks(scene.night.clock, scene.window.first, scene.window.span,
                                        layout.Columns(), kTickSpacing)) {
    const int x = ColumnOfSecond(layout.spo2Plot, scene.window, tick.second);
    canvas.SelectPen(style::kReviewGridPen);
    // Each tick also draws a grid line through every plot.
    LineThroughPlots(canvas, layout, x);
    canvas.SelectPen(style::kReviewFramePen);
    canvas.Line({x, axis.top}, {x, axis.top + 4});
    // The time label is 90 columns wide, centred on the tick; a date line appears only on ticks
    // that carry one.
    canvas.DrawText({x - 45, axis.top + 4, x + 45, axis.top + 18}, tick.time, TextFormat::kCenter);
    if (!tick.date.empty()) {
      canvas.DrawText({x - 45, axis.top + 18, x + 45, axis.top + 32}, tick.date,
                      TextFormat::kCenter);
    }
  }
}

void DrawOverview(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene,
                  ColumnSummaries& summaries) {
  const Rect& o = layout.overview;
  // An overview too small to draw in is skipped.
  if (o.Height() < 2 || o.Width() < 1) return;
  const int night = scene.night.Seconds();
  canvas.FillSolidRect(o, style::kWhite);
  // A scene with a whole-night window and no pointer, selected event or selection, so edits are
  // shaded across the night and the drag selection is not.
  ShadeEdits(canvas, o, {scene.night, {0, night}, scene.spo2Axis, scene.visible, {}, {}, {}});
  // This overwrites the window summaries in the same object, so it must come after the plot curves
  // have read them.
  SummariseColumns(scene.night.samples, {0, night}, o.Width(), summaries);
  DrawMissingBands(canvas, o, summaries.spo2);
  canvas.SelectPen(style::kOverviewSpo2Pen);
  for (std::size_t c = 0; c < summaries.spo2.size(); ++c) {
    const ColumnRange& r = summaries.spo2[c];
    const int x = o.left + static_cast<int>(c);
    // Each valid column is a bar from the bottom up to its lowest SpO2 on the page's SpO2 axis, so
    // a deeper dip gives a shorter bar.
    if (r.valid) canvas.Line({x, o.bottom}, {x, ValueRow(scene.spo2Axis, o, r.low)});
  }
  canvas.SelectPen(style::kOverviewEventPen);
  for (const ReviewEvent& e : scene.night.events) {
    if (!e.IsDesaturation()) continue;
    const int x = ColumnOfSecond(o, {0, night}, e.start);
    // Each desaturation is marked by a 5-row tick at the top at its start.
    canvas.Line({x, o.top}, {x, o.top + 5});
  }
  canvas.SelectPen(style::kReviewFramePen);
  canvas.FrameRect(o);
  canvas.SelectPen(style::kOverviewWindowPen);
  // The visible window is outlined last, over the ticks and the frame.
  canvas.FrameRect(OverviewWindowRect(layout, night, scene.window));
}

void DrawPointer(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene) {
  if (!scene.pointer) return;
  const int x = ColumnOfSecond(layout.spo2Plot, scene.window, *scene.pointer);
  canvas.SelectPen(style::kPointerPen);
  LineThroughPlots(canvas, layout, x);
  const std::string text = ReadoutText(scene.night, *scene.pointer);
  canvas.SelectFont(style::kSmallFont);
  // Digits and capitals run wider than the average character.
  const int width = canvas.Metrics().aveCharWidth * static_cast<int>(text.size()) * 5 / 4 + 12;
  // The box goes right of the line when it fits inside the plot, else to its left.
  const int left = x + 6 + width <= layout.spo2Plot.right ? x + 6 : x - 6 - width;
  const Rect box{left, layout.spo2Plot.top + 20, left + width,
                 layout.spo2Plot.top + 20 + kReadoutHeight};
  canvas.FillSolidRect(box, style::kReadoutFill);
  canvas.SelectPen(style::kReviewFramePen);
  canvas.FrameRect(box);
  canvas.DrawText({box.left + 6, box.top, box.right, box.bottom}, text, TextFormat::kVCenter);
}

void DrawHeader(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene) {
  const Rect& h = layout.header;
  canvas.SelectFont(style::kReviewHeaderFont);
  const std::string span = SpanText(scene.night, scene.window);
  const int spanWidth = canvas.Metrics().aveCharWidth * static_cast<int>(span.size());
  // The span is right-aligned with a 15-column margin and never starts left of the header; the
  // title gets the rest, less 8 columns on each side.
  const int spanLeft = std::max(h.right - kTickSpacing / 6 - spanWidth, h.left);
  canvas.DrawText({h.left + 8, h.top, spanLeft - 8, h.bottom}, scene.night.title,
                  TextFormat::kVCenter);
  canvas.DrawText({spanLeft, h.top, h.right, h.bottom}, span, TextFormat::kVCenter);
}

// Short enough for a landscape sheet; the README says what each one is. A night that records
// motion has one more: its desaturations that overlap motion.
constexpr std::array<std::string_view, 15> kFigureHeads = {
    "Valid time",   "No reading",  "<50 % not analysed",
    "SpO2 nadir %", "SpO2 mean %", "SpO2 med. %",
    "T<90 %",       "T<=88 %",     "T<80 %",
    "ODI3 /h",      "ODI4 /h",     "PR low bpm",
    "PR mean bpm",  "PR high bpm", "PR rises /h"};
constexpr std::string_view kMotionFigureHead = "Desat.+motion";
// The widest a cell gets: a valid time of ten hours and more.
constexpr std::string_view kWidestFigureCell = "10 h 00 min";
constexpr int kFigureCellGap = 6;

std::vector<std::string_view> FigureHeads(bool motion) {
  std::vector<std::string_view> heads(kFigureHeads.begin(), kFigureHeads.end());
  // Appended last, matching FigureCells, which adds the motion cell last.
  if (motion) heads.push_back(kMotionFigureHead);
  return heads;
}

// A head on two lines, broken at the space (or after the '+') that makes the wider line the
// narrowest; `second` is empty for a head without a break.
struct HeadLines {
  std::string_view first;
  std::string_view second;
};

HeadLines BrokenHead(Canvas& canvas, std::string_view head) {
  HeadLines best{head, {}};
  int bestWidth = canvas.TextWidth(head);
  // Tries every break and keeps the first whose wider line is narrowest; a head with no space or
  // '+' stays whole. A '+' stays on the first line and a space is dropped, so "Desat.+motion" can
  // become "Desat.+" over "motion".
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (head[at] != ' ' && head[at] != '+') continue;
    const HeadLines lines{head.substr(0, head[at] == '+' ? at + 1 : at), head.substr(at + 1)};
    const int width = std::max(canvas.TextWidth(lines.first), canvas.TextWidth(lines.second));
    if (width < bestWidth) {
      best = lines;
      bestWidth = width;
    }
  }
  return best;
}

// How the panel's columns lie: `perBand` columns of `columnWidth` in each band.
struct FigureGrid {
  int perBand = 1;
  int bands = 1;
  int columnWidth = 0;
};

// Every column is as wide as the widest head on two lines and the widest cell need; a panel
// narrower than all of them side by side puts them in more bands.
FigureGrid FigureGridFor(Canvas& canvas, int panelWidth, bool motion) {
  canvas.SelectFont(style::kSmallFont);
  const std::vector<std::string_view> heads = FigureHeads(motion);
  // Starts from the widest cell, then widens to fit each head's wider line.
  int need = canvas.TextWidth(kWidestFigureCell);
  for (const std::string_view head : heads) {
    const HeadLines lines = BrokenHead(canvas, head);
    need = std::max({need, canvas.TextWidth(lines.first), canvas.TextWidth(lines.second)});
  }
  need += kFigureCellGap;
  const int count = static_cast<int>(heads.size());
  // room is at least one column's need, so a very narrow panel still gets one column per band.
  const int room = std::max(panelWidth - kFigureLabelWidth - 8, need);
  const int fit = std::clamp(room / need, 1, count);
  // For example, 16 heads, need 80 and room 600 give fit 7, bands 3, perBand 6 and columnWidth
  // 100, so columns can be wider than need.
  const int bands = (count + fit - 1) / fit;
  // The columns are shared out evenly, so the last band is not left with one or two.
  const int perBand = (count + bands - 1) / bands;
  return {perBand, bands, room / perBand};
}

// A span of less than an hour gives its desaturations as counts: a rate per hour from a few
// minutes would claim more than they show.
std::string PerHourOrCount(double perHour, int events, int validSeconds) {
  // An hour of valid time or more gives a rate to one decimal; less gives "1 event" or "3 events".
  if (validSeconds >= 3600) return Fixed(perHour, 1);
  return std::to_string(events) + (events == 1 ? " event" : " events");
}

std::vector<std::string> FigureCells(const ClinicalFigures& f) {
  std::vector<std::string> cells = {DurationText(f.validSeconds),
                                    DurationText(NoReadingSeconds(f)),
                                    DurationText(f.below50Seconds),
                                    std::to_string(f.spo2Nadir),
                                    Fixed(f.spo2Mean, 1),
                                    Fixed(f.spo2Median, 1),
                                    Fixed(f.below90Share, 1),
                                    Fixed(f.atOrBelow88Share, 1),
                                    Fixed(f.below80Share, 1),
                                    PerHourOrCount(f.odi3, f.odi3Events, f.validSeconds),
                                    PerHourOrCount(f.odi4, f.odi4Events, f.validSeconds),
                                    std::to_string(f.prMin),
                                    Fixed(f.prMean, 1),
                                    std::to_string(f.prMax),
                                    Fixed(f.pulseRiseIndex, 1)};
  // Shown as "k of n", against the span's ODI3 count.
  if (f.desaturationsWithMotion) {
    cells.push_back(std::to_string(*f.desaturationsWithMotion) + " of " +
                    std::to_string(f.odi3Events));
  }
  return cells;
}

// A head that fits its column on one line stands on the band's second line, over its cells.
void DrawFigureHead(Canvas& canvas, const Rect& column, std::string_view head) {
  // A head that fits is put in `second`, so it lands on the lower line, just above the cells.
  const HeadLines lines = canvas.TextWidth(head) <= column.Width() - kFigureCellGap
                              ? HeadLines{{}, head}
                              : BrokenHead(canvas, head);
  const Rect second{column.left, column.top + kFigureRowHeight, column.right,
                    column.top + 2 * kFigureRowHeight};
  // A head that BrokenHead left whole also goes on the lower line.
  if (lines.second.empty()) {
    canvas.DrawText(second, lines.first, TextFormat::kCenter);
    return;
  }
  canvas.DrawText({column.left, column.top, column.right, second.top}, lines.first,
                  TextFormat::kCenter);
  canvas.DrawText(second, lines.second, TextFormat::kCenter);
}

// The band's heads and the two rows' cells; the heads' rule is drawn after every band's text.
void DrawFigureBand(Canvas& canvas, const Rect& panel, int top, const FigureGrid& grid, int band,
                    std::span<const std::string_view> heads,
                    const std::vector<std::string>* const (&rows)[2]) {
  // Band b holds heads [b * perBand, (b + 1) * perBand), cut at the head count, so the last band
  // may be short.
  const int first = band * grid.perBand;
  const int end = std::min(first + grid.perBand, static_cast<int>(heads.size()));
  const int rowsTop = top + 2 * kFigureRowHeight;
  constexpr std::string_view kLabels[] = {"Whole night", "Visible span"};
  for (int r = 0; r < 2; ++r) {
    const int rowTop = rowsTop + r * kFigureRowHeight;
    canvas.DrawText(
        {panel.left + 8, rowTop, panel.left + kFigureLabelWidth, rowTop + kFigureRowHeight},
        kLabels[r], TextFormat::kVCenter);
  }
  for (int i = first; i < end; ++i) {
    const int left = panel.left + kFigureLabelWidth + (i - first) * grid.columnWidth;
    // Leaves a 2-column gap between neighbouring columns.
    const int right = left + grid.columnWidth - 2;
    DrawFigureHead(canvas, {left, top, right, rowsTop}, heads[static_cast<std::size_t>(i)]);
    for (int r = 0; r < 2; ++r) {
      const int rowTop = rowsTop + r * kFigureRowHeight;
      // rows[0] is the whole night's cells and rows[1] the visible span's, indexed like the heads.
      canvas.DrawText({left, rowTop, right, rowTop + kFigureRowHeight},
                      (*rows[r])[static_cast<std::size_t>(i)], TextFormat::kCenter);
    }
  }
}

void DrawFigures(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene) {
  const Rect& p = layout.figures;
  // Whether there is a motion column follows the whole night's figures, for both rows.
  const bool motion = scene.night.figures.desaturationsWithMotion.has_value();
  const FigureGrid grid = FigureGridFor(canvas, p.Width(), motion);
  // A panel shorter than its bands need is left unpainted rather than drawn clipped.
  if (p.Height() < grid.bands * kFigureBandHeight) return;
  canvas.FillSolidRect(p, style::kWhite);
  canvas.SelectFont(style::kSmallBoldFont);
  canvas.DrawText({p.left + 8, p.top + 4, p.left + kFigureLabelWidth, p.top + 4 + kFigureRowHeight},
                  "Clinical figures", TextFormat::kVCenter);
  canvas.SelectFont(style::kSmallFont);
  const std::vector<std::string> night = FigureCells(scene.night.figures);
  const std::vector<std::string> visible = FigureCells(scene.visible);
  const std::vector<std::string>* const rows[2] = {&night, &visible};
  const std::vector<std::string_view> heads = FigureHeads(motion);
  for (int band = 0; band < grid.bands; ++band) {
    DrawFigureBand(canvas, p, p.top + 4 + band * kFigureBandHeight, grid, band, heads, rows);
  }
  canvas.SelectPen(style::kReviewFramePen);
  // The rules come in a second pass, after every band's text, on the line between each band's
  // heads and its rows.
  for (int band = 0; band < grid.bands; ++band) {
    const int rule = p.top + 4 + band * kFigureBandHeight + 2 * kFigureRowHeight;
    canvas.Line({p.left, rule}, {p.right, rule});
  }
}

}  // namespace

int FigureBands(Canvas& canvas, int width, bool motion) {
  // Uses the same grid as DrawFigures, so the layout reserves exactly the bands that are drawn.
  return FigureGridFor(canvas, width, motion).bands;
}

std::string_view EventKindText(ReviewEvent::Kind kind) {
  switch (kind) {
    case ReviewEvent::Kind::kDesaturation:
      return "Desaturation";
    case ReviewEvent::Kind::kLongFall:
      return "Long fall";
    case ReviewEvent::Kind::kPulseRise:
      return "Pulse rise";
  }
  // Returned for a value outside the three kinds.
  return "";
}

std::vector<ReviewEvent> MergeEvents(std::span<const Desaturation> desaturations,
                                     std::span<const PulseRise> pulseRises) {
  std::vector<ReviewEvent> events;
  events.reserve(desaturations.size() + pulseRises.size());
  for (const Desaturation& d : desaturations) {
    const auto kind =
        d.LongFall() ? ReviewEvent::Kind::kLongFall : ReviewEvent::Kind::kDesaturation;
    // A desaturation's depth and a rise's size both become the event's change, which
    // VisibleSpanFigures tests against 4.
    events.push_back({kind, d.startSecond, d.durationSeconds, d.depth, d.nadir});
  }
  for (const PulseRise& r : pulseRises) {
    events.push_back(
        {ReviewEvent::Kind::kPulseRise, r.startSecond, r.durationSeconds, r.rise, r.peak});
  }
  // stable_sort keeps desaturations before pulse rises that start on the same second;
  // SteppedEvent's scans rely on this start order.
  std::stable_sort(events.begin(), events.end(),
                   [](const ReviewEvent& a, const ReviewEvent& b) { return a.start < b.start; });
  return events;
}

std::optional<int> SteppedEvent(std::span<const ReviewEvent> events, std::optional<int> current,
                                int second, bool forward) {
  const int count = static_cast<int>(events.size());
  if (current) {
    // With an event selected, stepping moves to the neighbouring index in list order and stops at
    // either end.
    const int next = *current + (forward ? 1 : -1);
    return next >= 0 && next < count ? std::optional<int>(next) : std::nullopt;
  }
  if (forward) {
    for (int i = 0; i < count; ++i) {
      // Strictly later or earlier: an event starting exactly at `second` is skipped in both
      // directions.
      if (events[static_cast<std::size_t>(i)].start > second) return i;
    }
    return std::nullopt;
  }
  for (int i = count - 1; i >= 0; --i) {
    if (events[static_cast<std::size_t>(i)].start < second) return i;
  }
  return std::nullopt;
}

std::string ReadoutText(const ReviewNight& night, int second) {
  // The clock and elapsed time head the text even for a second outside the night.
  std::string text = ClockText(night.clock, second) + " (+" + ElapsedText(second) + ")  ";
  if (second < 0 || second >= night.Seconds()) return text + "no reading";
  const SampleRecord& s = night.samples[static_cast<std::size_t>(second)];
  // A below-50 reading still shows its value, flagged as not analysed.
  const bool spo2 = IsValidSpo2(s.bySpo2) || IsBelow50Spo2(s.bySpo2);
  const bool pr = IsValidPulseRate(s.byPulseRate);
  if (!spo2 && !pr) return text + "no reading";
  const std::string below50 = IsBelow50Spo2(s.bySpo2) ? " (below 50, not analysed)" : "";
  text += spo2 ? "SpO2 " + std::to_string(s.bySpo2) + " %" + below50 : "SpO2 no reading";
  text += pr ? "  PR " + std::to_string(s.byPulseRate) + " bpm" : "  PR no reading";
  return text;
}

std::string SpanText(const ReviewNight& night, TimeWindow window) {
  // Windows under 600 seconds label their ends with ClockText, longer ones with HourMinuteText.
  const bool seconds = window.span < 600;
  const auto at = [&](int second) {
    return seconds ? ClockText(night.clock, second) : HourMinuteText(night.clock, second);
  };
  return at(window.first) + "\u2013" + at(window.End()) + " of " + DurationText(night.Seconds());
}

void DrawReviewPage(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene,
                    ColumnSummaries& summaries) {
  canvas.FillSolidRect(layout.draw, style::kReviewBackground);
  // An empty night or a zero-width plot gets only the background.
  if (scene.night.Seconds() <= 0 || layout.Columns() <= 0) return;
  DrawHeader(canvas, layout, scene);
  // The plot specs below view these vectors, so nothing may summarise SpO2 or pulse again until
  // the curves are drawn.
  SummariseColumns(scene.night.samples, scene.window, layout.Columns(), summaries);
  const PlotSpec plots[] = {
      {layout.spo2Plot, scene.spo2Axis, summaries.spo2, style::kReviewSpo2Pen, "SpO2 (%)", true},
      {layout.prPlot, scene.night.prAxis, summaries.pr, style::kReviewPrPen, "Pulse rate (bpm)",
       false}};
  // With plots too short to draw in, the page stops after the header.
  if (layout.prPlot.Height() < 2) return;
  // All grounds, including the motion strip's and the time axis's grid lines, go down before any
  // curve, so no shading covers a trace.
  for (const PlotSpec& plot : plots) DrawPlotGround(canvas, layout, scene, plot);
  DrawMotionGround(canvas, layout, scene);
  DrawTimeAxis(canvas, layout, scene);
  for (const PlotSpec& plot : plots) DrawPlotCurve(canvas, plot);
  DrawMotionBars(canvas, layout, scene, summaries);
  DrawPeriodMarkers(canvas, layout, scene);
  DrawPointer(canvas, layout, scene);
  // Must stay after DrawPlotCurve, because it overwrites the summaries the curves read.
  DrawOverview(canvas, layout, scene, summaries);
  DrawFigures(canvas, layout, scene);
}

}  // namespace nivarel::views
