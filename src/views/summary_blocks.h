#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "views/canvas.h"

namespace nivarel::views {

// The pieces the summary pages are built of, each laid out from a top edge downwards.

// The distance between rows of the summary's small font.
inline constexpr int kSummaryRowStep = 17;

// A section's heading over a rule across `width`; returns the top of the section's first row.
int DrawSectionHeading(Canvas& canvas, int left, int right, int top, std::string_view heading);

// A label and its value at a place of a row. The label ends in ':'.
struct LabelledValue {
  std::string_view label;
  std::string value;
  int left = 0;
};
// Labels in bold, values after them on one baseline; a value is cut where the next label begins.
void DrawLabelledRow(Canvas& canvas, int top, std::span<const LabelledValue> pairs, int right);

// A table of texts in a frame: a bold heading row, then its rows; column c starts at
// `columnShares[c]` % of the width, the first column left aligned, the others right aligned.
// Returns the bottom of the frame.
struct TextTable {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> columnShares;
};
int DrawTextTable(Canvas& canvas, const Rect& box, const TextTable& table);

// Bars side by side along the bottom of `box`, one per value, as high as their share of the
// largest; each labelled under it.
void DrawColumnChart(Canvas& canvas, const Rect& box, std::span<const std::string> labels,
                     std::span<const long long> values, Color fill);

// Horizontal bars, one row of kSummaryRowStep per value, as long as their share of `whole`,
// labelled at the left.
void DrawBarChart(Canvas& canvas, const Rect& box, std::span<const std::string> labels,
                  std::span<const long long> values, long long whole, Color fill);

// Diagonal lines across the rectangle, inside it.
void DrawHatching(Canvas& canvas, const Rect& rect, const Pen& pen);

}  // namespace nivarel::views
