#include "views/desaturation_list_page.h"

#include <algorithm>
#include <string>

#include "store/sample_time_text.h"
#include "views/analysis_page.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

constexpr int kListRowHeight = 14;

// One column of the list: time, duration and depth side by side.
void DrawColumn(Canvas& canvas, const Rect& column, const DesaturationListScene& scene,
                std::span<const Desaturation> rows) {
  const int width = column.right - column.left;
  const auto row = [&](int top, const std::string& time, const std::string& duration,
                       const std::string& depth) {
    canvas.DrawText({column.left, top, column.left + width * 40 / 100, top + kListRowHeight}, time,
                    TextFormat::kSingleLine);
    canvas.DrawText(
        {column.left + width * 40 / 100, top, column.left + width * 72 / 100, top + kListRowHeight},
        duration, TextFormat::kSingleLine);
    canvas.DrawText({column.left + width * 72 / 100, top, column.right, top + kListRowHeight},
                    depth, TextFormat::kSingleLine);
  };
  canvas.SelectFont(style::kSmallBoldFont);
  row(column.top, "Time", "Duration (s)", "Depth (%)");
  canvas.SelectFont(style::kSmallFont);
  int top = column.top + kListRowHeight + 2;
  for (const Desaturation& d : rows) {
    const SampleRecord& first = scene.store.g_Samples[static_cast<std::size_t>(d.startSecond)];
    row(top, SampleTimeText(first), IntText(d.durationSeconds), IntText(d.depth));
    top += kListRowHeight;
  }
}

}  // namespace

int DesaturationListPageCount(int desaturations) {
  return std::max(1, (desaturations + kDesaturationsPerListPage - 1) / kDesaturationsPerListPage);
}

void DrawDesaturationListPage(Canvas& canvas, const Rect& draw, bool paper,
                              const DesaturationListScene& scene) {
  const std::optional<Rect> area =
      DrawReportSheet(canvas, draw, paper, scene.store, scene.settings);
  if (!area) return;
  const int count = static_cast<int>(scene.desaturations.size());
  const int pages = DesaturationListPageCount(count);
  canvas.SelectFont(style::kSmallBoldFont);
  const std::string title = "Desaturations (" + IntText(count) + "), page " +
                            IntText(scene.page + 1) + " of " + IntText(pages);
  canvas.DrawText({area->left, area->top, area->right, area->top + kListRowHeight},
                  count == 0 ? std::string("Desaturations: none") : title, TextFormat::kSingleLine);
  const int columnWidth = (area->right - area->left) / kDesaturationListColumns;
  const int first = scene.page * kDesaturationsPerListPage;
  for (int c = 0; c < kDesaturationListColumns; ++c) {
    const int begin = std::min(count, first + c * kDesaturationListRows);
    const int end = std::min(count, begin + kDesaturationListRows);
    if (begin == end) break;
    const int left = area->left + c * columnWidth;
    DrawColumn(canvas,
               {left, area->top + 2 * kListRowHeight, left + columnWidth - 10, area->bottom}, scene,
               scene.desaturations.subspan(static_cast<std::size_t>(begin),
                                           static_cast<std::size_t>(end - begin)));
  }
}

}  // namespace nivarel::views
