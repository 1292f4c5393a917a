#include <gtest/gtest.h>

#include "recording_canvas.h"
#include "view_fixtures.h"
#include "views/table_page.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;
using testing::StoreWithSamples;

TEST(TableArithmetic, RowsSamplesAndNumbers) {
  EXPECT_EQ(TableRows(220), 10);
  EXPECT_EQ(TableRows(219), 9);
  EXPECT_EQ(TableSamplesPerPage(10), 16);
  EXPECT_EQ(TableSamplesPerPage(3), 2);
  EXPECT_EQ(TableSamplesPerPage(2), 0);
  EXPECT_EQ(TableFirstNumber(0, 0, 10), 1);
  EXPECT_EQ(TableFirstNumber(0, 1, 10), 9);
  EXPECT_EQ(TableFirstNumber(1, 0, 10), 17);
  // A page far past the recording, such as one left over from a smaller window.
  EXPECT_EQ(TableFirstNumber(1'000'000'000, 1, 909), 2'000'000'001LL * 907 + 1);
}

// Paints the table page with a table area exactly `tableHeight` units high.
TablePageResult PaintWithTableHeight(RecordingCanvas& canvas, const RecordingStore& store, int page,
                                     int tableHeight) {
  RecordingCanvas probe;
  const TablePageResult first = DrawTablePage(probe, {0, 0, 1000, 1000}, {store, page, {}});
  const Rect draw{0, 0, 1000, first.table.top + tableHeight};
  return DrawTablePage(canvas, draw, {store, page, {}});
}

std::vector<std::string> CellTexts(const RecordingCanvas& canvas) {
  std::vector<std::string> cells;
  for (const auto& t : canvas.texts) {
    if (t.font == style::kCellFont) cells.push_back(t.text);
  }
  return cells;
}

TEST(TablePage, A220UnitTableHolds16SamplesAndPage2StartsAt17) {
  const auto store = StoreWithSamples(40);
  RecordingCanvas canvas;
  const TablePageResult result = PaintWithTableHeight(canvas, *store, 1, 220);
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.rows, 10);
  EXPECT_EQ(result.pageCount, 3);
  const auto cells = CellTexts(canvas);
  ASSERT_EQ(cells.size(), 16u * 5);
  EXPECT_EQ(cells[0], "17");
  EXPECT_EQ(cells[1], "2010/05/28");
  EXPECT_EQ(cells[2], "22:00:16");  // number 17 is sample 16
  EXPECT_EQ(cells[3], "95");
  EXPECT_EQ(cells[4], "70");
  EXPECT_EQ(cells[8 * 5], "25");  // the right group goes on at 25
  EXPECT_EQ(cells[15 * 5], "32");
}

TEST(TablePage, LastPageFillsTheLeftGroupOnly) {
  const auto store = StoreWithSamples(20);
  RecordingCanvas canvas;
  const TablePageResult result = PaintWithTableHeight(canvas, *store, 1, 220);
  EXPECT_EQ(result.pageCount, 2);
  const auto cells = CellTexts(canvas);
  ASSERT_EQ(cells.size(), 4u * 5);
  EXPECT_EQ(cells[0], "17");
  EXPECT_EQ(cells[15], "20");
}

TEST(TablePage, GridHeadingsAndHeaderWithoutSamples) {
  const auto store = StoreWithSamples(0);
  RecordingCanvas canvas;
  const TablePageResult result = PaintWithTableHeight(canvas, *store, 0, 220);
  EXPECT_EQ(result.pageCount, 0);
  EXPECT_TRUE(CellTexts(canvas).empty());
  // Rows 1..9 of five cells in two groups.
  EXPECT_EQ(canvas.frames.size(), 2u * 9 * 5);
  EXPECT_EQ(canvas.frames.front().color, style::kGridPen.color);
  EXPECT_EQ(canvas.TextsEqualTo("Item").size(), 2u);
  EXPECT_EQ(canvas.TextsEqualTo("PR").size(), 2u);
  EXPECT_TRUE(canvas.TextsEqualTo("2010/05/28").empty());
  EXPECT_EQ(canvas.TextsEqualTo("Start Date:").size(), 1u);
  EXPECT_EQ(canvas.fills.front().color, style::kTableBackground);
}

TEST(TablePage, HeaderDatesAndUnits) {
  auto store = StoreWithSamples(100);
  store->g_Patient.fWeight = 100;
  store->g_Patient.nUnitSystem = 1;
  RecordingCanvas canvas;
  DrawTablePage(canvas, {0, 0, 1000, 700}, {*store, 0, {}});
  // Start and end date in the header, then one per cell row.
  EXPECT_GE(canvas.TextsEqualTo("2010/05/28").size(), 2u);
  EXPECT_EQ(canvas.TextsEqualTo("22:01:39").size(),
            1u);  // the end time; sample 99 is on a later page
  EXPECT_EQ(canvas.TextsEqualTo("220 lb").size(), 1u);
}

TEST(TablePage, FewerThanThreeRowsIsIncomplete) {
  const auto store = StoreWithSamples(100);
  RecordingCanvas canvas;
  const TablePageResult result = PaintWithTableHeight(canvas, *store, 0, 65);
  EXPECT_EQ(result.rows, 2);
  EXPECT_FALSE(result.complete);
  EXPECT_TRUE(CellTexts(canvas).empty());
}

}  // namespace
}  // namespace nivarel::views
