/*
 * Tests for workbook output. EmitWorkbookCells lays a recording out as cells: the patient headings
 * and values in rows 0 and 1, the column headings in row 3, and samples from row 4 in blocks of
 * 65532 rows placed side by side, six columns apart. ExportXls and ExportXlsx write that layout to
 * files. CellRecorder checks the emitted cells in memory. ReadBack runs an external Python reader
 * whose "row column value" lines are compared whole or searched with HasLines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "export_test_files.h"
#include "formats/save_data.h"
#include "formats/workbook_layout.h"
#include "formats/xls_export.h"
#include "formats/xlsx_export.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using Exporter = WriteResult (*)(const Recording&, int, const std::filesystem::path&,
                                 const ProgressReport&);

// Pairs an extension with its writer so each file test runs once for .xls and once for .xlsx.
struct Format {
  const char* extension;
  Exporter write;
};

const Format kFormats[] = {{"xls", ExportXls}, {"xlsx", ExportXlsx}};

// Copies `count` demo samples of ID 3 straight into the store and sets the count by hand, with
// Smith as the patient.
std::unique_ptr<RecordingStore> DemoStore(int count) {
  auto store = std::make_unique<RecordingStore>();
  SetSmith(store->g_Patient);
  const auto samples = MakeDemoRecording(3, count);
  std::copy(samples.begin(), samples.end(), store->g_Samples.begin());
  store->g_nSampleCount = count;
  return store;
}

// What the independent reader finds in the workbook, in the rows asked for (all by default).
std::string ReadBack(const std::filesystem::path& path, std::vector<std::string> rows = {}) {
  // Any extra arguments are row numbers passed on to the script. A nonzero exit fails the test and
  // prints the script's stderr, and whatever it printed is still returned.
  std::vector<std::string> command = {"/usr/bin/python3", EXPORT_READER_SCRIPT, path.string()};
  command.insert(command.end(), rows.begin(), rows.end());
  const auto result = testing::RunProcess(command);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

// Whether every line of `expected` is one of the lines of `cells`.
::testing::AssertionResult HasLines(const std::string& cells, const std::string& expected) {
  // Every line of `expected`, including the last, must end in '\n'. Because both strings are
  // prefixed with "\n" and each line keeps its own '\n', a line matches only a whole line of
  // `cells`.
  std::size_t start = 0;
  while (start < expected.size()) {
    const std::size_t end = expected.find('\n', start) + 1;
    const std::string line = expected.substr(start, end - start);
    if (("\n" + cells).find("\n" + line) == std::string::npos) {
      return ::testing::AssertionFailure() << "no line " << line << "in\n" << cells;
    }
    start = end;
  }
  return ::testing::AssertionSuccess();
}

// Keeps the cells of chosen rows and checks that cells arrive row by row, left to right. Values
// that are not text are kept as "!date:<day number>" and "!time:<second of the day>".
class CellRecorder : public WorkbookCellSink {
 public:
  void Text(int row, int column, std::string_view text) override {
    Cell(row, column, std::string(text));
  }
  void Number(int row, int column, int value) override { Cell(row, column, std::to_string(value)); }
  void Date(int row, int column, int day) override {
    Cell(row, column, "!date:" + std::to_string(day));
  }
  void Time(int row, int column, int second) override {
    Cell(row, column, "!time:" + std::to_string(second));
  }

  std::string At(int row, int column) const {
    const auto cell = cells.find({row, column});
    return cell == cells.end() ? std::string() : cell->second;
  }
  bool Has(int row, int column) const { return cells.contains({row, column}); }

  std::map<std::pair<int, int>, std::string> cells;
  bool inOrder = true;
  int lastRow = -1;
  int lastColumn = -1;
  long count = 0;

 private:
  void Cell(int row, int column, std::string value) {
    // Order holds when each cell is in a later row, or in the same row at a later column.
    inOrder = inOrder && (row > lastRow || (row == lastRow && column > lastColumn));
    lastRow = row;
    lastColumn = column;
    ++count;
    // Every cell is counted, but only rows 0 to 4 and rows from 65535 on are kept, so large
    // recordings stay small in memory.
    if (row < 5 || row >= 65535) cells[{row, column}] = std::move(value);
  }
};

TEST(WorkbookLayout, BlocksOf65532SamplesStandSideBySide) {
  struct Case {
    int samples;
    int headingBlocks;
    int lastRow;
  };
  // For 0 samples there is one heading block ending at row 3. For 65532 samples the last row is 4
  // + 65531 = 65535. 262129 samples is 4 × 65532 + 1, so the last sample opens a fifth block.
  for (const Case c :
       {Case{0, 1, 3}, Case{65532, 2, 65535}, Case{65533, 2, 65535}, Case{262129, 5, 65535}}) {
    SCOPED_TRACE(c.samples);
    const auto store = DemoStore(c.samples);
    CellRecorder recorder;
    EmitWorkbookCells(DisplayedRecording(*store), 1, recorder);
    EXPECT_TRUE(recorder.inOrder);
    EXPECT_EQ(recorder.lastRow, c.lastRow);
    // 12 patient cells (six headings and six values), 5 headings per block and 5 cells per sample;
    // for 65533 samples that is 12 + 10 + 327665.
    EXPECT_EQ(recorder.count, 12 + 5 * c.headingBlocks + 5L * c.samples);
    const WorkbookExtent extent = WorkbookExtentOf(c.samples);
    EXPECT_EQ(extent.lastRow, c.lastRow);
    // With one block the patient row's column 5 is the widest; five blocks reach column 6 × 5 − 2
    // = 28.
    EXPECT_EQ(extent.lastColumn, std::max(5, 6 * c.headingBlocks - 2));
    for (int block = 0; block < c.headingBlocks; ++block) {
      EXPECT_EQ(recorder.At(3, 6 * block), "Num");
      EXPECT_EQ(recorder.At(3, 6 * block + 4), "PR");
    }
    EXPECT_FALSE(recorder.Has(3, 6 * c.headingBlocks));
    if (c.samples > 65532) {
      // Sample 65533 starts the second block, at row 4, column 6.
      EXPECT_EQ(recorder.At(4, 6), "65533");
    }
    if (c.samples == 65532) {
      EXPECT_EQ(recorder.At(65535, 0), "65532");
    }
    // Past four blocks the samples go on to the right instead of past the last row.
    if (c.samples == 262129) {
      // The 262129th sample starts the fifth block, at row 4, column 24.
      EXPECT_EQ(recorder.At(4, 24), "262129");
    }
  }
}

// A time stamp that is no calendar date or time of day stays text, as the workbook showed it.
TEST(WorkbookLayout, DatesAndTimesAreValuesWhereTheStampAllowsIt) {
  struct Case {
    SampleRecord sample;
    const char* date;
    const char* time;
  };
  // Valid stamps become spreadsheet day and second numbers: 2010-04-10 is day 40278, and 10:05:07
  // is 36000 + 300 + 7 = 36307 seconds. 29 February 2011, hour 24, month 0 or 13, day 0 and minute
  // or second 60 stay text.
  const Case cases[] = {
      {{.byYear = 10, .byMonth = 4, .byDay = 10, .byHour = 10, .byMinute = 5, .bySecond = 7},
       "!date:40278",
       "!time:36307"},
      {{.byYear = 0, .byMonth = 1, .byDay = 1}, "!date:36526", "!time:0"},
      {{.byYear = 12, .byMonth = 2, .byDay = 29, .byHour = 23, .byMinute = 59, .bySecond = 59},
       "!date:40968",
       "!time:86399"},
      {{.byYear = 11, .byMonth = 2, .byDay = 29, .byHour = 24}, "02/29/11", "24:0:0"},
      {{.byYear = 10, .byMonth = 0, .byDay = 5, .byMinute = 60}, "00/05/10", "0:60:0"},
      {{.byYear = 10, .byMonth = 13, .byDay = 0, .bySecond = 60}, "13/00/10", "0:0:60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    RecordingStore store;
    store.g_Samples[0] = c.sample;
    store.g_nSampleCount = 1;
    CellRecorder recorder;
    EmitWorkbookCells(DisplayedRecording(store), 0, recorder);
    EXPECT_EQ(recorder.At(4, 1), c.date);
    EXPECT_EQ(recorder.At(4, 2), c.time);
  }
}

// The lines the reader prints for the two-sample fixture: numbers tagged "!number:", dates as
// year-month-day, and times as hours, minutes and seconds.
constexpr const char* kSmallFixtureCells =
    "0 0 PatId\n0 1 Name\n0 2 Gender\n0 3 Age\n0 4 Height\n0 5 Weight\n"
    "1 0 !number:3\n1 1 Smith\n1 2 female\n1 3 !number:54\n1 4 170 cm\n1 5 65 kg\n"
    "3 0 Num\n3 1 Date\n3 2 Time\n3 3 SpO2\n3 4 PR\n"
    "4 0 !number:1\n4 1 !date:2010-04-10\n4 2 !time:10:05:07\n4 3 !number:97\n"
    "4 4 !number:72\n"
    "5 0 !number:2\n5 1 !date:2127-12-31\n5 2 !time:23:59:59\n5 3 !number:0\n"
    "5 4 !number:255\n";

TEST(Workbook, IndependentReadersSeeEveryCellOfASmallRecording) {
  const testing::TempDir dir;
  RecordingStore store;
  SetSmith(store.g_Patient);
  SetTwoSamples(store);
  const std::map<std::string, std::string> widths = {
      {"xls", "widths 256 2742\n"},                 // 10 characters plus the cell padding
      {"xlsx", "widths (1, 16384, 10.7109375)\n"},  // the same, in characters
  };
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const auto path = dir / (std::string("small.") + format.extension);
    ASSERT_TRUE(format.write(DisplayedRecording(store), 1, path, {}));
    // "size 6 6" is six rows by six columns. The formats line lists the time and date formats the
    // file defines.
    EXPECT_EQ(ReadBack(path), "size 6 6\n" + widths.at(format.extension) +
                                  "formats h:m:s mm/dd/yy\n" + kSmallFixtureCells);
  }
}

// The progress window shows these: rows written of the rows to write, after every row.
TEST(Workbook, EachWriterReportsTheRowsWrittenOfTheRowsToWrite) {
  const testing::TempDir dir;
  // kWorkbookBlockRows + 100 samples puts a second, shorter block beside the first. There is one
  // progress report per sheet row, so the count is kWorkbookBlockRows, not the number of samples.
  const auto store = DemoStore(kWorkbookBlockRows + 100);  // a second block beside the first
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    std::vector<std::pair<int, int>> reports;
    ASSERT_TRUE(format.write(DisplayedRecording(*store), 1,
                             dir / (std::string("rows.") + format.extension),
                             [&](int done, int total) { reports.emplace_back(done, total); }));
    ASSERT_EQ(reports.size(), static_cast<std::size_t>(kWorkbookBlockRows));
    for (std::size_t i = 0; i < reports.size(); ++i) {
      ASSERT_EQ(reports[i], std::make_pair(static_cast<int>(i) + 1, kWorkbookBlockRows));
    }
  }
}

TEST(Workbook, NamesBeyondAsciiArriveAsTheSameCharacters) {
  const testing::TempDir dir;
  RecordingStore store;
  // A name held as UTF-8 arrives as it is, and a Latin-1 name arrives converted to UTF-8. Markup
  // characters and the outer spaces survive both writers.
  const std::pair<std::string, std::string> names[] = {
      {"J\xC3\xBCrgen \xE6\x9D\x8E", "J\xC3\xBCrgen \xE6\x9D\x8E"},  // held as UTF-8
      {"J\xFCrgen", "J\xC3\xBCrgen"},                                // held as Latin-1
      {" <b>Tom & \"Jo\"</b> ", " <b>Tom & \"Jo\"</b> "},  // markup and outer spaces kept
  };
  for (const Format& format : kFormats) {
    for (const auto& [held, shown] : names) {
      SCOPED_TRACE(std::string(format.extension) + " " + shown);
      SetFieldText(store.g_Patient.szName, held);
      const auto path = dir / (std::string("name.") + format.extension);
      ASSERT_TRUE(format.write(DisplayedRecording(store), 0, path, {}));
      // The reader is asked for row 1 only, where column 1 holds the name.
      EXPECT_TRUE(HasLines(ReadBack(path, {"1", "1"}), "1 1 " + shown + "\n"));
    }
  }
}

TEST(Workbook, TheSecondBlockStartsWithSample65533) {
  const testing::TempDir dir;
  const auto store = DemoStore(65533);
  // Index 65532 is sample 65533, the first sample of the second block; its expected date and time
  // are built from its own fields.
  const SampleRecord& s = store->g_Samples[65532];
  char date[32];
  std::snprintf(date, sizeof date, "!date:2010-%02d-%02d", s.byMonth, s.byDay);
  char time[32];
  std::snprintf(time, sizeof time, "!time:%02d:%02d:%02d", s.byHour, s.byMinute, s.bySecond);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const auto path = dir / (std::string("block.") + format.extension);
    ASSERT_TRUE(format.write(DisplayedRecording(*store), 1, path, {}));
    const std::string cells = ReadBack(path, {"3", "4"});
    const std::string secondBlock =
        "3 6 Num\n3 7 Date\n3 8 Time\n3 9 SpO2\n3 10 PR\n4 6 !number:65533\n4 7 " +
        std::string(date) + "\n4 8 " + time + "\n4 9 !number:" + std::to_string(s.bySpo2) +
        "\n4 10 !number:" + std::to_string(s.byPulseRate) + "\n";
    // Rows 0 to 65535 make 65536 rows, and two blocks span columns 0 to 10, which makes 11
    // columns.
    EXPECT_EQ(cells.substr(0, cells.find('\n') + 1), "size 65536 11\n");
    EXPECT_TRUE(HasLines(cells, secondBlock));
  }
}

TEST(Workbook, AFullDayOfSamplesGivesAValidWorkbook) {
  const testing::TempDir dir;
  const auto store = DemoStore(259200);
  // The last sample stands in block 3, row 62608 of the sheet.
  const std::string lastRow = "62607 0 !number:62604\n62607 18 !number:259200\n";
  const std::map<std::string, std::vector<std::string>> rows = {
      {"xls", {"62607", "62607"}},  // xlrd reads the whole stream and every allocation sector
      {"xlsx", {"0", "1"}},         // a streaming read of the start is enough to parse the zip
  };
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const auto path = dir / (std::string("day.") + format.extension);
    ASSERT_TRUE(format.write(DisplayedRecording(*store), 1, path, {}));
    const std::string cells = ReadBack(path, rows.at(format.extension));
    // Four blocks reach column 22, which makes 23 columns.
    EXPECT_EQ(cells.substr(0, cells.find('\n') + 1), "size 65536 23\n");
    // Only the .xls reader was asked for row 62607, so only that format is checked for the last
    // row.
    if (format.write == ExportXls) {
      EXPECT_TRUE(HasLines(cells, lastRow));
    }
  }
}

TEST(Workbook, SaveDataWritesXlsAndReportsAFileItCannotCreate) {
  const testing::TempDir dir;
  const PatientFile patients(dir / "pationtrec.dat");
  ASSERT_EQ(patients.Ensure(), PatientFile::EnsureResult::kCreated);
  const Settings settings(dir / "Nivarel.ini");
  ASSERT_TRUE(settings.Write(kUnitSetup, 1));
  auto store = DemoStore(2);
  // DemoStore's two samples are replaced with the fixture's two, and a unit setting of 1 gives cm
  // and kg, so the file holds the same cells as the small fixture.
  SetTwoSamples(*store);
  EXPECT_TRUE(SaveData(*store, dir / "out.xls", patients, settings).empty());
  EXPECT_TRUE(HasLines(ReadBack(dir / "out.xls"), kSmallFixtureCells));
  EXPECT_EQ(store->g_IdState[2].bPatientStored, 1);

  // The flag is cleared first, so the check after the failed save shows it wrote no slot.
  store->g_IdState[2].bPatientStored = 0;
  EXPECT_EQ(SaveData(*store, dir / "none" / "out.xls", patients, settings),
            std::vector{Message(MessageId::kCantCreateFile, "the folder does not exist")});
  EXPECT_EQ(store->g_IdState[2].bPatientStored, 0);
}

}  // namespace
}  // namespace nivarel
