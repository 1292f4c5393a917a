#pragma once

namespace nivarel::views {

// The smallest drawing area each page is laid out for without a label running into a value or
// a graph losing its scale; a window smaller than this scrolls the page instead of crushing it.
struct PageMinimum {
  int width;
  int height;
};
inline constexpr PageMinimum kTrendMinimum{760, 560};
inline constexpr PageMinimum kTableMinimum{760, 400};
inline constexpr PageMinimum kAnalysisMinimum{760, 720};

}  // namespace nivarel::views
