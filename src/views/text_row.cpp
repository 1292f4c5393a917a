#include "views/text_row.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace nivarel::views {

void DrawTextRow(Canvas& canvas, int baseline, std::span<const RowText> texts, int right) {
  std::vector<int> lefts;
  lefts.reserve(texts.size());
  int end = std::numeric_limits<int>::min();
  for (const RowText& t : texts) {
    canvas.SelectFont(t.font);
    const int room = t.whole ? canvas.TextWidth(t.text) : t.keep;
    const int left = lefts.empty() ? t.left : std::max(t.left, end + kTextGap);
    lefts.push_back(left);
    end = left + room;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const RowText& t = texts[i];
    const int boxRight = i + 1 < texts.size() ? std::min(lefts[i + 1] - kTextGap, right) : right;
    canvas.SelectFont(t.font);
    const TextMetrics metrics = canvas.Metrics();
    const int top = baseline - metrics.ascent;
    canvas.DrawText({lefts[i], top, boxRight, top + metrics.lineHeight}, t.text,
                    TextFormat::kSingleLine);
  }
}

int TopBaseline(Canvas& canvas, const Font& font, int top) {
  canvas.SelectFont(font);
  return top + canvas.Metrics().ascent;
}

int CentredBaseline(Canvas& canvas, const Font& font, int top, int height) {
  canvas.SelectFont(font);
  const TextMetrics metrics = canvas.Metrics();
  return top + (height - metrics.lineHeight) / 2 + metrics.ascent;
}

}  // namespace nivarel::views
