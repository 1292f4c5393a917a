#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "foreign_nights.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/file_text.h"
#include "support/motion_night.h"
#include "support/pdf_words.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// nivarel-cli in a folder of its own, so the patient file it reads belongs to the test.
class CliForeignNight : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::copy_file(NIVAREL_CLI, cli_); }

  testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_.string());
    return testing::RunProcess(args, dir_.path());
  }

  testing::TempDir dir_;
  std::filesystem::path cli_ = dir_ / "nivarel-cli";
};

// Ten minutes across midnight, a reading every 2 seconds.
const demo::NightPlan kNight{{2023, 10, 26, 23, 55, 0}, 2, demo::MixedReadings(300, 31)};

demo::NightPlan EverySecond() {
  demo::NightPlan plan = kNight;
  plan.spacing = 1;
  plan.readings.clear();
  for (const demo::Reading& r : kNight.readings) plan.readings.insert(plan.readings.end(), 2, r);
  return plan;
}

TEST_F(CliForeignNight, EveryCommandThatReadsARecordingReadsEveryFormat) {
  const auto rows = demo::RowsOf(kNight);
  demo::EdfLayout edf;
  edf.signalLayouts = {{"SpO2", demo::EdfValue::kSpo2, 1}, {"Pulse", demo::EdfValue::kPulse, 1}};
  const std::vector<std::pair<std::string, std::string>> files = {
      {"phone.csv", demo::PhoneAppCsv(rows, {.crlf = true})},
      {"desktop.csv", demo::DesktopAppCsv(rows, {})},
      {"fingertip.csv", demo::FingertipCsv(demo::RowsOf(EverySecond()), {})},
      {"20231026235500",
       [] {
         const auto bytes = demo::RingFile(kNight, 5);
         return std::string(bytes.begin(), bytes.end());
       }()},
      {"lab.edf",
       [&] {
         const auto bytes = demo::EdfFile(EverySecond(), edf);
         return std::string(bytes.begin(), bytes.end());
       }()},
  };
  std::vector<SampleRecord> expected = demo::ExpectedSamples(kNight);
  for (SampleRecord& sample : expected) sample.byId = 1;
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteFileReplacing(dir_ / name, std::string_view(content)));
    const auto info = Run({"info", name});
    // Only an EDF file offers a choice of signals, so only it names the ones it was read from.
    const std::string signalsLine =
        name == "lab.edf" ? "signals: SpO2 \"SpO2\" (1 Hz, %), pulse \"Pulse\" (1 Hz)\n" : "";
    EXPECT_EQ(info.out,
              "id: 1\nsamples: 600\ntitle: ReportTitle\nstart: 2023-10-26 23:55:00\n"
              "end: 2023-10-27 00:04:59\n" +
                  signalsLine)
        << info.err;
    EXPECT_NE(Run({"analyse", name}).out.find("{\"samples\":600,"), std::string::npos);
    EXPECT_EQ(Run({"events", name}).out.rfind("startSecond,durationSeconds", 0), 0u);
    EXPECT_EQ(Run({"report", name, "events.txt"}).exitCode, 0);
    ASSERT_EQ(Run({"export", name, "night.dat"}).exitCode, 0);
    const auto saved = ReadDatFile(dir_ / "night.dat");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->samples, expected);
    EXPECT_EQ(Run({"render", name, "--view", "trend", "--out", "trend.png"}).exitCode, 0);
    EXPECT_EQ(Run({"night-report", name, "night.pdf"}).exitCode, 0);
    EXPECT_GT(std::filesystem::file_size(dir_ / "night.pdf"), 10000u);
  }
}

// The phone app's motion column reaches the figures: of the two desaturations only the first has
// movement before it; both count in the indices. A night without a motion channel says null.
TEST_F(CliForeignNight, AnalyseCountsTheDesaturationsWithMotionOfANightThatRecordsIt) {
  using testing::MotionNight;
  ASSERT_TRUE(WriteFileReplacing(dir_ / "ring.csv", std::string_view(MotionNight::Csv())));
  const auto moving = Run({"analyse", "ring.csv"});
  ASSERT_EQ(moving.exitCode, 0) << moving.err;
  EXPECT_NE(moving.out.find("\"odi3Events\":2,"), std::string::npos) << moving.out;
  EXPECT_NE(moving.out.find(",\"pulseRiseIndex\":0.0,\"desaturationsWithMotion\":1},"),
            std::string::npos)
      << moving.out;

  ASSERT_EQ(Run({"export", "ring.csv", "ring.dat"}).exitCode, 0);
  const auto saved = Run({"analyse", "ring.dat"});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_NE(saved.out.find("\"odi3Events\":2,"), std::string::npos) << saved.out;
  EXPECT_NE(saved.out.find(",\"desaturationsWithMotion\":null},"), std::string::npos) << saved.out;

  ASSERT_EQ(Run({"summary", "ring.csv", "ring.dat", "--out", "nights.csv"}).exitCode, 0);
  std::istringstream table(testing::FileText(dir_ / "nights.csv"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(table, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].ends_with(",pulseRiseIndex,desaturationsWithMotion")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("ring.csv,") && lines[1].ends_with(",0.0,1")) << lines[1];
  // The .dat cannot carry motion: an empty cell.
  EXPECT_TRUE(lines[2].starts_with("ring.dat,") && lines[2].ends_with(",0.0,")) << lines[2];
}

// A sleep lab's EDF file with an "Activity" signal counts the same desaturation with motion as
// the phone app's CSV of the night; our EDF+ export keeps the motion, so the export opened again
// counts it too; the same file without the signal says null.
TEST_F(CliForeignNight, AnEdfNightWithAnActivitySignalCountsItsDesaturationsWithMotion) {
  using testing::MotionNight;
  const auto write = [&](const char* name, bool withActivity) {
    const std::vector<std::uint8_t> bytes = MotionNight::Edf(withActivity);
    return WriteFileReplacing(
        dir_ / name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  ASSERT_TRUE(write("lab.edf", true));
  ASSERT_TRUE(write("still.edf", false));
  ASSERT_EQ(Run({"export", "lab.edf", "exported.edf"}).exitCode, 0);
  const struct {
    const char* file;
    const char* count;
  } cases[] = {{"lab.edf", "1"}, {"exported.edf", "1"}, {"still.edf", "null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto result = Run({"analyse", c.file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\"odi3Events\":2,"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(",\"desaturationsWithMotion\":" + std::string(c.count) + "},"),
              std::string::npos)
        << result.out;
  }
  const std::string info = Run({"info", "lab.edf"}).out;
  EXPECT_TRUE(
      info.ends_with("\nsignals: SpO2 \"SpO2\" (1 Hz, %), pulse \"Pulse\" (1 Hz, bpm), "
                     "motion \"Activity\" (4 Hz)\n"))
      << info;
}

// Another program's night has only the placeholder title: the Review page is headed by its file's
// name, as the night report is; the Trend page, the system's own, keeps the placeholder.
TEST_F(CliForeignNight, TheReviewPageOfANightWithoutATitleIsHeadedByItsFileName) {
  ASSERT_TRUE(WriteFileReplacing(dir_ / "ring.csv", std::string_view(testing::MotionNight::Csv())));
  const auto words = [&](const char* view) {
    const auto rendered = Run({"render", "ring.csv", "--view", view, "--out", "page.pdf"});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
    std::vector<std::string> texts;
    for (const testing::PdfWord& word : testing::ReadPdfWords(dir_ / "page.pdf")) {
      texts.push_back(word.text);
    }
    return texts;
  };
  const auto holds = [](const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  const std::vector<std::string> review = words("review");
  EXPECT_TRUE(holds(review, "ring.csv"));
  EXPECT_FALSE(holds(review, "ReportTitle"));
  const std::vector<std::string> trend = words("trend");
  EXPECT_TRUE(holds(trend, "ReportTitle"));
  EXPECT_FALSE(holds(trend, "ring.csv"));
}

TEST_F(CliForeignNight, AFaultNamesTheFileAndLineOnStandardError) {
  ASSERT_TRUE(WriteFileReplacing(dir_ / "cut.csv",
                                 std::string_view("Date,Time,SpO2(%),PR(bpm)\n2024-03-14,23:30:00,"
                                                  "97,60\n2024-03-14,25:30:01,97,60\n")));
  const auto result = Run({"analyse", "cut.csv"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "cut.csv, line 3: \"2024-03-14 25:30:01\" is not a date and time this file's "
            "program writes\n");
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace nivarel
