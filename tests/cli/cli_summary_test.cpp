/*
 * Runs the summary command over a folder that holds a night in each reader format, plus files that
 * are not nights. It then checks the output against three references: analyse's figures for each
 * file, itself at different job counts, and the combined output of sharded runs. SetUp writes one
 * 900-reading plan in three CSV dialects, a ring file and an EDF file, and four .dat nights of
 * growing length. It adds a .csv with no night in it and a .txt file. TextLines splits output into
 * lines and Rows also drops the CSV header, so tests compare rows alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "demo_recording.h"
#include "foreign_nights.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// getline strips each newline. A last line without a newline is still kept, and empty text gives
// no lines.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A folder of nights in every format the readers know, in subfolders, beside files that are no
// night: one whose name looks like a recording and one whose name does not.
class CliSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(NIVAREL_CLI, cli_);
    std::filesystem::create_directories(dir_ / "nights/csv");
    std::filesystem::create_directories(dir_ / "nights/ring/2023");
    // One plan feeds all five foreign files, so they carry the same readings.
    const demo::NightPlan plan{{2023, 10, 26, 23, 55, 0}, 1, demo::MixedReadings(900, 7)};
    const auto rows = demo::RowsOf(plan);
    demo::EdfLayout edf;
    edf.signalLayouts = {{"SpO2", demo::EdfValue::kSpo2, 1}, {"Pulse", demo::EdfValue::kPulse, 1}};
    Write("nights/csv/phone.csv", demo::PhoneAppCsv(rows, {}));
    Write("nights/csv/desktop.CSV", demo::DesktopAppCsv(rows, {}));
    Write("nights/csv/fingertip.csv", demo::FingertipCsv(rows, {}));
    // The ring file has no extension and sits two folders deep, yet it is expected among the
    // nights read.
    Write("nights/ring/2023/20231026235500", Bytes(demo::RingFile(plan, 5)));
    Write("nights/lab.edf", Bytes(demo::EdfFile(plan, edf)));
    // The lengths are 3600 + 600 * id: 4200, 4800, 5400 and 6000 for IDs 1 to 4.
    for (int id = 1; id <= 4; ++id) {
      const auto samples = MakeDemoRecording(id, 3600 + 600 * id, {2012, 3, id, 22, 30, 0},
                                             static_cast<std::uint32_t>(id));
      Write("nights/ID" + std::to_string(id) + ".dat",
            Bytes(EncodeDatFile(static_cast<std::uint8_t>(id), samples, "Night")));
    }
    // notes.csv has a name a reader would try, so it is expected to be reported as unreadable.
    // readme.txt is expected to be skipped without a word.
    Write("nights/csv/notes.csv", "no night here\n");
    Write("nights/readme.txt", "not a recording name\n");
  }

  void Write(const std::string& name, const std::string& content) {
    ASSERT_TRUE(WriteFileReplacing(dir_ / name, std::string_view(content)));
  }

  testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_.string());
    return testing::RunProcess(args, dir_.path());
  }

  // The rows of a summary written to OUT, without the CSV header.
  std::vector<std::string> Rows(const std::string& out) {
    auto lines = TextLines(testing::FileText(dir_ / out));
    // Only CSV output has a header line. JSON lines output is returned whole.
    if (out.ends_with(".csv") && !lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  testing::TempDir dir_;
  std::filesystem::path cli_ = dir_ / "nivarel-cli";
};

TEST_F(CliSummaryTest, EveryNightOfAFolderGivesTheFiguresOfAnalyse) {
  // Edits of two nights (their sidecars are no nights): the figures follow them, as analyse's do.
  ASSERT_EQ(Run({"edits", "nights/ID2.dat", "--exclude", "0-900:sensor off"}).exitCode, 0);
  // Edits write sidecar files next to the nights. The count of 9 below shows that summary does not
  // take these sidecars for nights.
  ASSERT_EQ(Run({"edits", "nights/lab.edf", "--period", "60-600"}).exitCode, 0);
  const auto run = Run({"summary", "nights", "--out", "nights.jsonl"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("nights/csv/notes.csv: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("readme"), std::string::npos) << run.err;
  // 9 = three CSVs + ring + EDF + four .dat files. The 1 unreadable file is notes.csv.
  EXPECT_NE(run.err.find("9 nights read, 1 could not be read"), std::string::npos) << run.err;

  const auto rows = Rows("nights.jsonl");
  ASSERT_EQ(rows.size(), 9u);
  std::vector<std::string> files;
  for (const std::string& row : rows) {
    // Each row starts with {"file":", which is 9 characters, so the file name lies between
    // position 9 and the start of ","format":".
    const auto fileEnd = row.find("\",\"format\":\"");
    ASSERT_EQ(row.rfind("{\"file\":\"", 0), 0u) << row;
    ASSERT_NE(fileEnd, std::string::npos) << row;
    const std::string file = row.substr(9, fileEnd - 9);
    files.push_back(file);
    SCOPED_TRACE(file);
    const auto analyse = Run({"analyse", file});
    ASSERT_EQ(analyse.exitCode, 0) << analyse.err;
    const auto clinical = analyse.out.find("\"clinical\":{");
    ASSERT_NE(clinical, std::string::npos);
    // Everything after the start is the clinical object of analyse, key for key.
    const auto clinicalEnd = analyse.out.find('}', clinical);
    // 12 is the length of "clinical":{ including its quotes, so the substring keeps only the
    // key-value pairs inside the braces.
    const std::string figures = analyse.out.substr(clinical + 12, clinicalEnd - clinical - 12);
    EXPECT_TRUE(row.ends_with(figures + "}")) << row << "\n" << figures;
  }
  // Rows come out sorted by file name. Uppercase sorts before lowercase, so nights/ID1.dat to
  // ID4.dat precede nights/csv/.
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  EXPECT_NE(rows[0].find("\"format\":\"Data file\",\"start\":\"2012-03-01 22:30:00\""),
            std::string::npos)
      << rows[0];
  // ID2.dat lasts 4800 seconds, and the edit excluded seconds 0 to 900, leaving 4800 - 900 = 3900
  // valid seconds.
  EXPECT_NE(rows[1].find("\"validSeconds\":3900,"), std::string::npos) << rows[1];
}

TEST_F(CliSummaryTest, CsvHasOneColumnPerFigureAndTheSameRowsInAnyNumberOfJobs) {
  ASSERT_EQ(Run({"summary", "nights", "--jobs", "1", "--out", "one.csv"}).exitCode, 0);
  // The csv folder is named both on its own and inside nights. Identical output means each file is
  // summarised once, and the order does not depend on the inputs or the number of jobs.
  ASSERT_EQ(Run({"summary", "nights/csv", "nights", "--jobs", "4", "--out", "four.csv"}).exitCode,
            0);
  EXPECT_EQ(testing::FileText(dir_ / "one.csv"), testing::FileText(dir_ / "four.csv"));
  const auto lines = TextLines(testing::FileText(dir_ / "one.csv"));
  // A header plus 9 night rows.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].rfind("file,format,start,validSeconds,invalidSeconds,spo2Nadir,", 0), 0u);
  // Every line must have as many commas as the header, so each row fills every column.
  const auto columns = std::count(lines[0].begin(), lines[0].end(), ',');
  for (const std::string& line : lines)
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), columns);
  EXPECT_NE(lines[5].find("nights/csv/desktop.CSV,Ring/wrist oximeter desktop app CSV,"),
            std::string::npos)
      << lines[5];
}

TEST_F(CliSummaryTest, ShardsTogetherGiveExactlyTheRowsOfOneRun) {
  ASSERT_EQ(Run({"summary", "nights", "--out", "all.csv"}).exitCode, 0);
  std::vector<std::string> sharded;
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    // The shard's first character names the file: shard1.csv, shard2.csv, shard3.csv.
    const std::string out = std::string("shard") + shard[0] + ".csv";
    const auto run = Run({"summary", "nights", "--shard", shard, "--out", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto rows = Rows(out);
    // With 9 rows split three ways, each shard must get at least 2, so no shard may be left empty.
    EXPECT_GE(rows.size(), 2u);
    sharded.insert(sharded.end(), rows.begin(), rows.end());
  }
  // Sorting the joined shards makes the comparison independent of the order in which the shards
  // were run. all.csv is already sorted by file.
  std::sort(sharded.begin(), sharded.end());
  EXPECT_EQ(sharded, Rows("all.csv"));
}

TEST_F(CliSummaryTest, NoNightReadFailsAndBadArgumentsAreUsageErrors) {
  // Both inputs fail, one because it holds no night and one because it does not exist. With no
  // night read the run exits 1, not 2.
  const auto none = Run({"summary", "nights/csv/notes.csv", "missing", "--out", "none.csv"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("missing: no such file or folder"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("0 nights read, 2 could not be read"), std::string::npos) << none.err;
  // Each case is a usage error: no --out, an output extension other than .csv or .jsonl, no input,
  // shard index 0 or above the count, zero jobs, and an unknown option.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"summary", "nights"},
        {"summary", "nights", "--out", "x.txt"},
        {"summary", "--out", "x.csv"},
        {"summary", "nights", "--shard", "0/2", "--out", "x.csv"},
        {"summary", "nights", "--shard", "3/2", "--out", "x.csv"},
        {"summary", "nights", "--jobs", "0", "--out", "x.csv"},
        {"summary", "nights", "--fast", "--out", "x.csv"}}) {
    // args[2] is printed to tell the cases apart in a failure message.
    EXPECT_EQ(Run(args).exitCode, 2) << args[2];
  }
}

}  // namespace
}  // namespace nivarel
