#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "analysis/desaturations.h"
#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/sample_time_text.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::RunProcess;
using testing::TempDir;

// nivarel-cli in a folder of its own, so the patient and settings files belong to the test; the
// PDF is read back by poppler's pdfinfo and pdftotext (poppler-utils).
class CliNightReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(NIVAREL_CLI, cli_);
    // 1500 samples from 22:00:00: three trend pages of 660, 660 and 180 samples on A4.
    ASSERT_TRUE(WriteFileReplacing(dir_ / "night.dat",
                                   EncodeDatFile(3, MakeDemoRecording(3, 1500), "Night")));
  }

  testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_.string());
    return RunProcess(args, dir_.path());
  }

  std::string PageText(int page) {
    const std::string number = std::to_string(page);
    return RunProcess({"/usr/bin/pdftotext", "-f", number, "-l", number, "out.pdf", "-"},
                      dir_.path())
        .out;
  }

  TempDir dir_;
  std::filesystem::path cli_ = dir_ / "nivarel-cli";
};

TEST_F(CliNightReportTest, AnalysisClinicalReviewAndDesaturationPagesThenEveryTrendPage) {
  const auto result = Run({"night-report", "night.dat", "out.pdf"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const auto info = RunProcess({"/usr/bin/pdfinfo", "out.pdf"}, dir_.path());
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("Pages:           7\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;

  const std::string analysis = PageText(1);
  EXPECT_NE(analysis.find("Event Data"), std::string::npos) << analysis;
  EXPECT_NE(analysis.find("Graphic Summary"), std::string::npos) << analysis;

  const std::string clinical = PageText(2);
  EXPECT_NE(clinical.find("Clinical Figures on Valid Data"), std::string::npos) << clinical;
  EXPECT_NE(clinical.find("ODI 4 %: events per hour"), std::string::npos) << clinical;
  EXPECT_NE(clinical.find("Definitions"), std::string::npos) << clinical;
  EXPECT_EQ(clinical.find("Event Data"), std::string::npos) << clinical;

  // The whole night's review page, on a sheet in landscape.
  const std::string review = PageText(3);
  EXPECT_NE(review.find("22:00\u201322:25 of 25 min"), std::string::npos) << review;
  EXPECT_NE(review.find("Whole night"), std::string::npos) << review;
  const auto pageSize =
      RunProcess({"/usr/bin/pdfinfo", "-f", "2", "-l", "4", "out.pdf"}, dir_.path());
  EXPECT_NE(pageSize.out.find("Page    2 size:  595 x 842"), std::string::npos) << pageSize.out;
  EXPECT_NE(pageSize.out.find("Page    3 size:  842 x 595"), std::string::npos) << pageSize.out;
  EXPECT_NE(pageSize.out.find("Page    4 size:  595 x 842"), std::string::npos) << pageSize.out;

  // The desaturations follow the review page, one row each: time, duration, depth.
  const std::vector<SampleRecord> samples = MakeDemoRecording(3, 1500);
  const std::vector<Desaturation> desaturations = FindDesaturations(samples);
  ASSERT_FALSE(desaturations.empty());
  const std::string list = PageText(4);
  EXPECT_NE(list.find("Desaturations (" + std::to_string(desaturations.size()) + "), page 1 of 1"),
            std::string::npos)
      << list;
  for (const Desaturation& d : desaturations) {
    EXPECT_NE(list.find(SampleTimeText(samples[static_cast<std::size_t>(d.startSecond)])),
              std::string::npos)
        << list;
  }
  EXPECT_NE(list.find("Depth (%)"), std::string::npos) << list;

  // Trend page k shows the minutes of samples 660·k on, its first tick one minute in.
  for (const auto& [page, firstTick] :
       {std::pair{5, "22:01:00"}, std::pair{6, "22:12:00"}, std::pair{7, "22:23:00"}}) {
    const std::string trend = PageText(page);
    EXPECT_NE(trend.find("Pulse Rate (50 BPM per division)"), std::string::npos) << page;
    EXPECT_NE(trend.find(firstTick), std::string::npos) << page << trend;
    EXPECT_EQ(trend.find("Clinical Figures"), std::string::npos) << page;
  }
}

TEST_F(CliNightReportTest, WrongArgumentsAndAFolderThatIsNotThere) {
  EXPECT_EQ(Run({"night-report", "night.dat"}).exitCode, 2);
  EXPECT_EQ(Run({"night-report", "night.dat", "out.png"}).exitCode, 2);

  const auto missing = Run({"night-report", "night.dat", "no/such/folder/out.pdf"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.ends_with("Can't create the file\n")) << missing.err;

  ASSERT_TRUE(WriteFileReplacing(dir_ / "kept.pdf", std::string_view("old")));
  EXPECT_EQ(Run({"night-report", "absent.dat", "kept.pdf"}).exitCode, 1);
  EXPECT_EQ(testing::FileText(dir_ / "kept.pdf"), "old");
}

}  // namespace
}  // namespace nivarel
