#pragma once

#include <string_view>

#include "store/progress.h"
#include "store/recording.h"

namespace nivarel {

// Samples per block of the workbook; blocks stand side by side, six columns apart.
inline constexpr int kWorkbookBlockRows = 65532;
inline constexpr int kWorkbookFirstSampleRow = 4;  // 0-based; row 5 of the sheet

// The display formats of the date and time cells, in the same order as the texts the workbook
// held before it held values: month/day/year and hour:minute:second without leading zeros.
inline constexpr const char* kWorkbookDateFormat = "mm/dd/yy";
inline constexpr const char* kWorkbookTimeFormat = "h:m:s";

// Receives the cells of the first worksheet in row order, left to right within a row. Rows and
// columns are 0-based. A spreadsheet holds each cell as the kind of value it is.
class WorkbookCellSink {
 public:
  virtual ~WorkbookCellSink() = default;
  // Text in UTF-8.
  virtual void Text(int row, int column, std::string_view text) = 0;
  virtual void Number(int row, int column, int value) = 0;
  // A calendar day as spreadsheets count them (1900 date system: 2010-04-10 is 40278), shown in
  // kWorkbookDateFormat.
  virtual void Date(int row, int column, int serialDay) = 0;
  // A time of day in seconds since midnight, shown in kWorkbookTimeFormat.
  virtual void Time(int row, int column, int secondOfDay) = 0;
};

// The spreadsheet day number of a sample's date, or -1 when its time stamp is no calendar date.
int SpreadsheetDay(const SampleRecord& sample);
// The second of the day of a sample's time, or -1 when its time stamp is no time of day.
int SecondOfDay(const SampleRecord& sample);

// The used range: rows 0..lastRow, columns 0..lastColumn.
struct WorkbookExtent {
  int lastRow = 0;
  int lastColumn = 0;
};

WorkbookExtent WorkbookExtentOf(int sampleCount);

// Emits the patient header (rows 1 and 2 of the sheet), the headings of row 4 for every block and
// the five cells of every sample: number, date, time, SpO2 and pulse rate, the date and time as
// text when the sample's time stamp is no real date or time. Sample k stands in block k / 65532, so
// a recording longer than four blocks continues in further blocks to the right and no row passes
// 65536. `progress` hears the sample rows emitted of the sample rows to emit, after each row.
void EmitWorkbookCells(const Recording& recording, int unitSetup, WorkbookCellSink& sink,
                       const ProgressReport& progress = {});

// The column width every column of the sheet gets, in characters.
inline constexpr int kWorkbookColumnWidth = 10;

}  // namespace nivarel
