#pragma once

#include <span>
#include <string_view>

#include "views/canvas.h"

namespace nivarel::views {

// The room a page keeps between a text and the next one in its row.
inline constexpr int kTextGap = 4;

// One text of a row of labels and values, at the place the page gives it.
struct RowText {
  std::string_view text;
  Font font;
  int left = 0;
  // Labels and figures are shown whole and push what follows them to the right; a free text
  // (a name, a note) keeps `keep` units and is cut with an ellipsis where the next text begins.
  bool whole = false;
  int keep = 0;
};

// The texts of a row of labels in one font and values in another.
struct RowFonts {
  Font label;
  Font value;

  RowText Label(std::string_view text, int left) const { return {text, label, left, true}; }
  RowText Figure(std::string_view text, int left) const { return {text, value, left, true}; }
  RowText Cut(std::string_view text, int left) const { return {text, value, left}; }
};

// Draws the texts left to right on one baseline. Each starts at its own left edge unless the
// text before it needs that room; its box ends just before the next text and never past
// `right`.
void DrawTextRow(Canvas& canvas, int baseline, std::span<const RowText> texts, int right);

// The baseline of one line of `font` that is top-aligned in a box from `top`, or centred in a box
// `height` high.
int TopBaseline(Canvas& canvas, const Font& font, int top);
int CentredBaseline(Canvas& canvas, const Font& font, int top, int height);

}  // namespace nivarel::views
