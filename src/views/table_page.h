#pragma once

#include <cstdint>

#include "store/recording_store.h"
#include "views/canvas.h"
#include "views/page_settings.h"

namespace nivarel::views {

inline constexpr int kTableRowHeight = 22;

// Rows of a table area `height` units high: row 0 stays empty, row 1 holds the headings, the
// rest hold samples.
int TableRows(int height);
// Samples on one table page of `rows` rows: two column groups of rows - 2; 0 below three rows.
int TableSamplesPerPage(int rows);
// The running number (1-based) of the first sample in column group `group` of page `page`. Wide,
// as a page far past the recording (left over from a larger page) numbers past any int.
std::int64_t TableFirstNumber(int page, int group, int rows);

struct TablePageResult {
  Rect table;             // the table area below the header
  int rows = 0;           // n
  int pageCount = 0;      // meaningful only when `complete`
  bool complete = false;  // false when the table has fewer than three rows: nothing to show
};

struct TableScene {
  const RecordingStore& store;
  int page = 0;
  PageSettings settings;
};

// The table page in the drawing rectangle `draw`.
TablePageResult DrawTablePage(Canvas& canvas, const Rect& draw, const TableScene& scene);

}  // namespace nivarel::views
