#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "store/records.h"
#include "views/canvas.h"

namespace nivarel::views {

// The seconds the review page shows: `span` seconds from second `first` of the recording.
struct TimeWindow {
  int first = 0;
  int span = 0;

  int End() const { return first + span; }
  friend bool operator==(const TimeWindow&, const TimeWindow&) = default;
};

// The zoom steps in seconds: 2, 5, 10, 30 minutes, 1, 2, 4 hours, then the whole night.
inline constexpr std::array<int, 7> kZoomSpans = {120, 300, 600, 1800, 3600, 7200, 14400};

// The steps a night of `night` seconds offers: the fixed spans shorter than the night, then the
// night itself (at least one second).
std::vector<int> ZoomSpans(int night);
// The step that shows `span`: the smallest not shorter than it, else the last.
int ZoomStepOf(std::span<const int> spans, int span);

// `window` moved and cut to lie within the night, `span` at least 1.
TimeWindow ClampWindow(TimeWindow window, int night);
// The window of `span` seconds in which `anchor` keeps its place (its share of the width).
TimeWindow ZoomAround(TimeWindow window, int span, int anchor, int night);
TimeWindow CentredOn(int second, int span, int night);
// The window at the shortest step that shows seconds [start, start + duration) whole with a
// margin on each side, centred on them.
TimeWindow WindowShowing(int start, int duration, std::span<const int> spans, int night);

// Minimum and maximum of one channel over the seconds of one pixel column.
struct ColumnRange {
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  bool valid = false;    // at least one reading to draw
  bool missing = false;  // at least one second without one

  friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

// The seconds column `column` of `columns` covers: every second falls in the column its start
// maps to, and a column narrower than a second shows the second under it.
struct SecondRange {
  int begin = 0;
  int end = 0;
};
SecondRange ColumnSeconds(TimeWindow window, int columns, int column);

// One range per column and channel: as much memory as the plot is wide, whatever the night.
struct ColumnSummaries {
  std::vector<ColumnRange> spo2;
  std::vector<ColumnRange> pr;
  std::vector<std::uint8_t> motion;  // the highest motion level of each column
};
void SummariseColumns(std::span<const SampleRecord> samples, TimeWindow window, int columns,
                      ColumnSummaries& out);
// `motion`: one level a second from the recording's first second.
void SummariseMotion(std::span<const std::uint8_t> motion, TimeWindow window, int columns,
                     ColumnSummaries& out);

// A value axis from `low` to `high` with grid lines every `grid`.
struct ValueAxis {
  int low = 0;
  int high = 100;
  int grid = 20;

  friend bool operator==(const ValueAxis&, const ValueAxis&) = default;
};

// How the SpO2 axis is chosen; the number is the one kept in the settings file.
enum class Spo2AxisChoice { kAutomatic = 0, kClassic = 1 };

// Automatic: from a multiple of 5 below the night's nadir (at most 90, so never a range of less
// than 10 points) to 100. Classic: 0 to 100.
ValueAxis Spo2AxisFor(Spo2AxisChoice choice, int nadir);
// Multiples of 10 around the night's valid pulse rates, at least 40 bpm apart.
ValueAxis PulseAxisFor(int lowest, int highest);
// The row of `value` in `plot` (top = axis high), held inside the plot.
int ValueRow(const ValueAxis& axis, const Rect& plot, int value);

// Every rectangle of the review page.
struct ReviewLayout {
  Rect draw;
  Rect header;
  Rect spo2Plot;
  Rect prPlot;
  Rect motionPlot;  // under the pulse plot for a night that records motion, else empty
  Rect timeAxis;    // tick labels under the lowest plot
  Rect overview;    // the whole night in one row
  Rect figures;     // the clinical figures panel

  int Columns() const { return spo2Plot.Width(); }
};

// The clinical figures panel lays its columns out in bands, as many as its width needs; each band
// is two lines of heads over the whole night's row and the visible span's.
inline constexpr int kFigureRowHeight = 16;
inline constexpr int kFigureBandHeight = 4 * kFigureRowHeight;

ReviewLayout LayOutReviewPage(const Rect& draw, bool motion = false, int figureBands = 1);

// The column of `plot` where `second` begins (see ColumnSeconds).
int ColumnOfSecond(const Rect& plot, TimeWindow window, int second);
// The second under `at` when it lies over one of the plots.
std::optional<int> SecondUnder(const ReviewLayout& layout, TimeWindow window, Point at);
// The second of the night under column `x` of the overview, held inside the night.
int OverviewSecondAt(const ReviewLayout& layout, int night, int x);
// The outline of `window` on the overview.
Rect OverviewWindowRect(const ReviewLayout& layout, int night, TimeWindow window);

}  // namespace nivarel::views
