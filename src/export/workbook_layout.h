#pragma once

#include <string_view>

#include "store/recording.h"

namespace nivarel {

// Samples per block of the workbook; blocks stand side by side, six columns apart.
inline constexpr int kWorkbookBlockRows = 65532;
inline constexpr int kWorkbookFirstSampleRow = 4;  // 0-based; row 5 of the sheet

// Receives the cells of the first worksheet in row order, left to right within a row. Rows and
// columns are 0-based; every value is text in UTF-8.
class WorkbookCellSink {
 public:
  virtual ~WorkbookCellSink() = default;
  virtual void Cell(int row, int column, std::string_view text) = 0;
};

// The used range: rows 0..lastRow, columns 0..lastColumn.
struct WorkbookExtent {
  int lastRow = 0;
  int lastColumn = 0;
};

WorkbookExtent WorkbookExtentOf(int sampleCount);

// Emits the patient header (rows 1 and 2 of the sheet), the headings of row 4 for every block and
// the five cells of every sample. Sample k stands in block k / 65532, so a recording longer than
// four blocks continues in further blocks to the right and no row passes 65536.
void EmitWorkbookCells(const Recording& recording, int unitSetup, WorkbookCellSink& sink);

// The column width every column of the sheet gets, in characters.
inline constexpr int kWorkbookColumnWidth = 10;

}  // namespace nivarel
