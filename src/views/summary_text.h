#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "views/canvas.h"

namespace nivarel::views {

// The texts of the night report's summary pages.

// A duration to the nearest minute as hours and minutes: 7 260 s is "2:01", 29 s "0:00", 30 s
// "0:01".
std::string HoursMinutesText(long long seconds);
// "%.1f"
std::string OneDecimal(double value);
// The percentage `part` is of `whole`, to one decimal; "0.0" of nothing.
std::string PercentOf(long long part, long long whole);
// The clock time "hh:mm" of a second from the first sample; empty outside the recording.
std::string ClockText(std::span<const SampleRecord> samples, int second);

// Shares of a whole that sum to it after rounding: each share rounded down, then the units left
// go to the largest remainders (the first of equal ones). `unit` is the size of one step.
std::vector<long long> RoundedShares(std::span<const long long> parts, long long unit);

// `text` broken into lines no wider than `width` in the selected font: at line feeds, and at
// the last space that lets a line fit (a word wider than the line stands alone, cut when drawn).
std::vector<std::string> WrapText(Canvas& canvas, std::string_view text, int width);

}  // namespace nivarel::views
