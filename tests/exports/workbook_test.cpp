#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "export/save_data.h"
#include "export/workbook_layout.h"
#include "export/xls_export.h"
#include "export/xlsx_export.h"
#include "export_test_files.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using Exporter = bool (*)(const Recording&, int, const std::filesystem::path&);

struct Format {
  const char* extension;
  Exporter write;
};

const Format kFormats[] = {{"xls", ExportXls}, {"xlsx", ExportXlsx}};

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
  std::vector<std::string> command = {"/usr/bin/python3", EXPORT_READER_SCRIPT, path.string()};
  command.insert(command.end(), rows.begin(), rows.end());
  const auto result = testing::RunProcess(command);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

// Whether every line of `expected` is one of the lines of `cells`.
::testing::AssertionResult HasLines(const std::string& cells, const std::string& expected) {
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

// Keeps the cells of chosen rows and checks that cells arrive row by row, left to right.
class CellRecorder : public WorkbookCellSink {
 public:
  void Cell(int row, int column, std::string_view text) override {
    inOrder = inOrder && (row > lastRow || (row == lastRow && column > lastColumn));
    lastRow = row;
    lastColumn = column;
    ++count;
    if (row < 5 || row >= 65535) cells[{row, column}] = std::string(text);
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
};

TEST(WorkbookLayout, BlocksOf65532SamplesStandSideBySide) {
  struct Case {
    int samples;
    int headingBlocks;
    int lastRow;
  };
  for (const Case c :
       {Case{0, 1, 3}, Case{65532, 2, 65535}, Case{65533, 2, 65535}, Case{262129, 5, 65535}}) {
    SCOPED_TRACE(c.samples);
    const auto store = DemoStore(c.samples);
    CellRecorder recorder;
    EmitWorkbookCells(DisplayedRecording(*store), 1, recorder);
    EXPECT_TRUE(recorder.inOrder);
    EXPECT_EQ(recorder.lastRow, c.lastRow);
    EXPECT_EQ(recorder.count, 12 + 5 * c.headingBlocks + 5L * c.samples);
    const WorkbookExtent extent = WorkbookExtentOf(c.samples);
    EXPECT_EQ(extent.lastRow, c.lastRow);
    EXPECT_EQ(extent.lastColumn, std::max(5, 6 * c.headingBlocks - 2));
    for (int block = 0; block < c.headingBlocks; ++block) {
      EXPECT_EQ(recorder.At(3, 6 * block), "Num");
      EXPECT_EQ(recorder.At(3, 6 * block + 4), "PR");
    }
    EXPECT_FALSE(recorder.Has(3, 6 * c.headingBlocks));
    if (c.samples > 65532) {
      EXPECT_EQ(recorder.At(4, 6), "65533");
    }
    if (c.samples == 65532) {
      EXPECT_EQ(recorder.At(65535, 0), "65532");
    }
    // Past four blocks the samples go on to the right instead of past the last row.
    if (c.samples == 262129) {
      EXPECT_EQ(recorder.At(4, 24), "262129");
    }
  }
}

constexpr const char* kSmallFixtureCells =
    "0 0 PatId\n0 1 Name\n0 2 Gender\n0 3 Age\n0 4 Height\n0 5 Weight\n"
    "1 0 3\n1 1 Smith\n1 2 female\n1 3 54\n1 4 170 cm\n1 5 65 kg\n"
    "3 0 Num\n3 1 Date\n3 2 Time\n3 3 SpO2\n3 4 PR\n"
    "4 0 1\n4 1 04/10/10\n4 2 10:5:7\n4 3 97\n4 4 72\n"
    "5 0 2\n5 1 12/31/127\n5 2 23:59:59\n5 3 0\n5 4 255\n";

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
    ASSERT_TRUE(format.write(DisplayedRecording(store), 1, path));
    EXPECT_EQ(ReadBack(path), "size 6 6\n" + widths.at(format.extension) + kSmallFixtureCells);
  }
}

TEST(Workbook, NamesBeyondAsciiArriveAsTheSameCharacters) {
  const testing::TempDir dir;
  RecordingStore store;
  const std::pair<std::string, std::string> names[] = {
      {"J\xC3\xBCrgen \xE6\x9D\x8E", "J\xC3\xBCrgen \xE6\x9D\x8E"},  // held as UTF-8
      {"J\xFCrgen", "J\xC3\xBCrgen"},                                // held as Latin-1
  };
  for (const Format& format : kFormats) {
    for (const auto& [held, shown] : names) {
      SCOPED_TRACE(std::string(format.extension) + " " + shown);
      SetFieldText(store.g_Patient.szName, held);
      const auto path = dir / (std::string("name.") + format.extension);
      ASSERT_TRUE(format.write(DisplayedRecording(store), 0, path));
      EXPECT_TRUE(HasLines(ReadBack(path, {"1", "1"}), "1 1 " + shown + "\n"));
    }
  }
}

TEST(Workbook, TheSecondBlockStartsWithSample65533) {
  const testing::TempDir dir;
  const auto store = DemoStore(65533);
  const SampleRecord& s = store->g_Samples[65532];
  const std::string date = (s.byMonth < 10 ? "0" : "") + std::to_string(s.byMonth) + "/" +
                           (s.byDay < 10 ? "0" : "") + std::to_string(s.byDay) + "/10";
  const std::string time = std::to_string(s.byHour) + ":" + std::to_string(s.byMinute) + ":" +
                           std::to_string(s.bySecond);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const auto path = dir / (std::string("block.") + format.extension);
    ASSERT_TRUE(format.write(DisplayedRecording(*store), 1, path));
    const std::string cells = ReadBack(path, {"3", "4"});
    const std::string secondBlock =
        "3 6 Num\n3 7 Date\n3 8 Time\n3 9 SpO2\n3 10 PR\n4 6 65533\n4 7 " + date + "\n4 8 " + time +
        "\n4 9 " + std::to_string(s.bySpo2) + "\n4 10 " + std::to_string(s.byPulseRate) + "\n";
    EXPECT_EQ(cells.substr(0, cells.find('\n') + 1), "size 65536 11\n");
    EXPECT_TRUE(HasLines(cells, secondBlock));
  }
}

TEST(Workbook, AFullDayOfSamplesGivesAValidWorkbook) {
  const testing::TempDir dir;
  const auto store = DemoStore(259200);
  // The last sample stands in block 3, row 62608 of the sheet.
  const std::string lastRow = "62607 0 62604\n62607 18 259200\n";
  const std::map<std::string, std::vector<std::string>> rows = {
      {"xls", {"62607", "62607"}},  // xlrd reads the whole stream and every allocation sector
      {"xlsx", {"0", "1"}},         // a streaming read of the start is enough to parse the zip
  };
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const auto path = dir / (std::string("day.") + format.extension);
    ASSERT_TRUE(format.write(DisplayedRecording(*store), 1, path));
    const std::string cells = ReadBack(path, rows.at(format.extension));
    EXPECT_EQ(cells.substr(0, cells.find('\n') + 1), "size 65536 23\n");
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
  SetTwoSamples(*store);
  EXPECT_TRUE(SaveData(*store, dir / "out.xls", patients, settings).empty());
  EXPECT_TRUE(HasLines(ReadBack(dir / "out.xls"), kSmallFixtureCells));
  EXPECT_EQ(store->g_IdState[2].bPatientStored, 1);

  store->g_IdState[2].bPatientStored = 0;
  EXPECT_EQ(SaveData(*store, dir / "none" / "out.xls", patients, settings),
            std::vector<MessageId>{MessageId::kCantCreateFile});
  EXPECT_EQ(store->g_IdState[2].bPatientStored, 0);
}

}  // namespace
}  // namespace nivarel
