/*
 * Draws the building blocks of the summary pages: a section heading, a row of labels and values, a
 * framed text table, column and bar charts, and hatching. Each block selects the font or pen it
 * draws with and leaves it selected, so after a call the canvas keeps whatever that call chose
 * last. Rows are kSummaryRowStep high, with one line of text centred in each. DrawSectionHeading
 * and DrawTextTable return the top of what may follow, so a caller lays blocks downward by passing
 * each returned value into the next call.
 */
#include "views/summary_blocks.h"

#include <algorithm>

#include "views/text_row.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

constexpr Font kHeadingFont{16, true, false};
constexpr int kCellPadding = 4;

// One line of text in the row from `top`, right aligned at `right` when `alignRight`.
void DrawCell(Canvas& canvas, int left, int right, int top, std::string_view text,
              bool alignRight) {
  // Centres one line of the currently selected font in a row; with a 13-pixel line height the text
  // starts 2 pixels below the row's top.
  const int lineTop = top + (kSummaryRowStep - canvas.Metrics().lineHeight) / 2;
  const int bottom = lineTop + canvas.Metrics().lineHeight;
  // Right alignment moves the start to right minus the text width, but never left of the cell, so
  // text wider than the cell keeps its left edge.
  if (alignRight) left = std::max(left, right - canvas.TextWidth(text));
  canvas.DrawText({left, lineTop, right, bottom}, text, TextFormat::kSingleLine);
}

}  // namespace

int DrawSectionHeading(Canvas& canvas, int left, int right, int top, std::string_view heading) {
  canvas.SelectFont(kHeadingFont);
  const int line = canvas.Metrics().lineHeight;
  canvas.DrawText({left, top, right, top + line}, heading, TextFormat::kSingleLine);
  canvas.SelectPen(style::kDefaultPen);
  // The rule sits 2 pixels under the heading line, and the section's first row starts 4 pixels
  // under the rule.
  canvas.Line({left, top + line + 2}, {right, top + line + 2});
  return top + line + 6;
}

void DrawLabelledRow(Canvas& canvas, int top, std::span<const LabelledValue> pairs, int right) {
  const RowFonts fonts{style::kSmallBoldFont, style::kSmallFont};
  std::vector<RowText> texts;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    texts.push_back(fonts.Label(pairs[i].label, pairs[i].left));
    RowText value = fonts.Figure(pairs[i].value, 0);
    value.left = pairs[i].left;
    texts.push_back(value);
  }
  // No font is selected here, so the row is centred using the bold font's height; each label and
  // its value are both given the pair's left.
  const int lineTop = top + (kSummaryRowStep - style::kSmallBoldFont.height) / 2;
  DrawTextRow(canvas, TopBaseline(canvas, fonts.label, lineTop), texts, right);
}

int DrawTextTable(Canvas& canvas, const Rect& box, const TextTable& table) {
  const int width = box.Width();
  std::vector<int> lefts;
  // Columns start at integer percentages of the box width: a share of 25 in a 400-pixel box starts
  // 100 pixels in. Cells beyond the last share are not drawn, and the last column runs to
  // box.right.
  for (const int share : table.columnShares) lefts.push_back(box.left + width * share / 100);
  const auto drawRow = [&](int top, const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size() && c < lefts.size(); ++c) {
      const int right = c + 1 < lefts.size() ? lefts[c + 1] : box.right;
      // Cells are padded by 4 pixels on both sides, and every column after the first is right
      // aligned.
      DrawCell(canvas, lefts[c] + kCellPadding, right - kCellPadding, top, cells[c], c > 0);
    }
  };
  // DrawCell draws in whichever font is selected, so the heading row is bold and the body rows are
  // regular.
  canvas.SelectFont(style::kSmallBoldFont);
  drawRow(box.top, table.headings);
  canvas.SelectFont(style::kSmallFont);
  int top = box.top + kSummaryRowStep;
  for (const auto& row : table.rows) {
    drawRow(top, row);
    top += kSummaryRowStep;
  }
  canvas.SelectPen(style::kDefaultPen);
  // The frame ends one pixel below the last row, whatever box.bottom is, and the rule under the
  // headings separates them from the rows; with no rows the frame holds the headings alone.
  canvas.FrameRect({box.left, box.top, box.right, top + 1});
  canvas.Line({box.left, box.top + kSummaryRowStep}, {box.right, box.top + kSummaryRowStep});
  return top + 1;
}

void DrawColumnChart(Canvas& canvas, const Rect& box, std::span<const std::string> labels,
                     std::span<const long long> values, Color fill) {
  if (values.empty()) return;
  canvas.SelectFont(style::kSmallFont);
  const int labelHeight = canvas.Metrics().lineHeight + 2;
  const int baseline = box.bottom - labelHeight;
  // At least 1, so the division below stays defined when all values are zero; zero or negative
  // values draw no bar, only their label. labels must hold at least as many entries as values.
  const long long largest = std::max(1LL, *std::max_element(values.begin(), values.end()));
  // The column width is an integer, so any remainder of the box width stays empty at the right,
  // and the base line stops at the last column.
  const int step = box.Width() / static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int left = box.left + step * static_cast<int>(i);
    // Bars scale to the space above the labels: with 85 pixels there, values 2 and 4 get 42 and 85
    // pixels.
    const auto height = static_cast<int>((baseline - box.top) * values[i] / largest);
    if (height > 0)
      canvas.FillSolidRect({left + 3, baseline - height, left + step - 3, baseline}, fill);
    canvas.DrawText({left, baseline + 2, left + step, box.bottom}, labels[i], TextFormat::kCenter);
  }
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({box.left, baseline}, {box.left + step * static_cast<int>(values.size()), baseline});
}

void DrawBarChart(Canvas& canvas, const Rect& box, std::span<const std::string> labels,
                  std::span<const long long> values, long long whole, Color fill) {
  canvas.SelectFont(style::kSmallFont);
  int labelWidth = 0;
  for (const std::string& label : labels)
    labelWidth = std::max(labelWidth, canvas.TextWidth(label));
  // Bars start after the widest label plus padding on both sides.
  const int barLeft = box.left + labelWidth + 2 * kCellPadding;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int top = box.top + kSummaryRowStep * static_cast<int>(i);
    DrawCell(canvas, box.left, barLeft - kCellPadding, top, labels[i], false);
    const auto length =
        whole <= 0 ? 0 : static_cast<int>((box.right - barLeft) * values[i] / whole);
    if (length > 0)
      canvas.FillSolidRect({barLeft, top + 3, barLeft + length, top + kSummaryRowStep - 3}, fill);
  }
  canvas.SelectPen(style::kDefaultPen);
  // A vertical axis along the bars' left edge, as tall as all the rows together.
  canvas.Line({barLeft, box.top},
              {barLeft, box.top + kSummaryRowStep * static_cast<int>(values.size())});
}

void DrawHatching(Canvas& canvas, const Rect& rect, const Pen& pen) {
  constexpr int kSpacing = 6;
  canvas.SelectPen(pen);
  const int h = rect.Height();
  // Lines rising to the right, x - y constant: each from its entry to its exit of the rectangle.
  for (int start = rect.left - h; start < rect.right; start += kSpacing) {
    const int x0 = std::max(start, rect.left);
    const int x1 = std::min(start + h, rect.right - 1);
    if (x1 <= x0) continue;
    canvas.Line({x0, rect.bottom - 1 - (x0 - start)}, {x1, rect.bottom - 1 - (x1 - start)});
  }
}

}  // namespace nivarel::views
