#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/file_text.h"
#include "support/full_disk.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// One command of nivarel-cli that writes `output`, named by its place in the arguments.
struct CliOutput {
  std::string output;
  std::vector<std::string> args;  // "OUT" stands for the output's path
};

void PrintTo(const CliOutput& c, std::ostream* out) {
  *out << c.output;
}

class CliFullDisk : public ::testing::TestWithParam<CliOutput> {};

// Every file nivarel-cli writes: on a full disk the command fails with a message that says why, the
// earlier file keeps every byte and no temporary file is left beside it.
TEST_P(CliFullDisk, FailsWithAMessageAndKeepsTheEarlierFile) {
  const testing::TempDir dir;
  std::filesystem::copy_file(NIVAREL_CLI, dir / "nivarel-cli");
  ASSERT_TRUE(
      WriteFileReplacing(dir / "night.dat", EncodeDatFile(3, MakeDemoRecording(3, 7261), "Night")));
  testing::FullDisk disk;
  const auto target = disk / GetParam().output;
  const std::string earlier(20000, 'e');
  ASSERT_TRUE(WriteFileReplacing(target, earlier));
  std::vector<std::string> command{(dir / "nivarel-cli").string()};
  for (const std::string& arg : GetParam().args)
    command.push_back(arg == "OUT" ? target.string() : arg);

  ASSERT_TRUE(disk.Fill());
  const auto result = testing::RunProcess(command, dir.path());
  disk.Free();

  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find(std::string("Can't create the file: ") + disk.fullReason()),
            std::string::npos)
      << result.err;
  const std::string after = testing::FileText(target);
  EXPECT_TRUE(after == earlier) << "the earlier file now holds " << after.size() << " bytes";
  EXPECT_EQ(disk.Names(), std::vector{GetParam().output});
}

const CliOutput kCliOutputs[] = {
    {"out.dat", {"export", "night.dat", "OUT"}},
    {"out.txt", {"export", "night.dat", "OUT"}},
    {"out.xls", {"export", "night.dat", "OUT"}},
    {"out.xlsx", {"export", "night.dat", "OUT"}},
    {"out.edf", {"export", "night.dat", "OUT"}},
    {"report.txt", {"report", "night.dat", "OUT"}},
#ifdef NIVAREL_CLI_RENDER
    {"trend.png", {"render", "night.dat", "--view", "trend", "--out", "OUT"}},
    {"trend.pdf", {"render", "night.dat", "--view", "trend", "--out", "OUT"}},
    {"night.pdf", {"night-report", "night.dat", "OUT"}},
#endif
};

INSTANTIATE_TEST_SUITE_P(Outputs, CliFullDisk, ::testing::ValuesIn(kCliOutputs),
                         [](const auto& info) {
                           std::string name = info.param.args.front() + "_" + info.param.output;
                           std::replace(name.begin(), name.end(), '.', '_');
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace nivarel
