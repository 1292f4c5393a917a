#include <gtest/gtest.h>

#include "store/dat_file.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::RunProcess;
using testing::TempDir;

TEST(DemoData, WritesTheRecordingAskedFor) {
  TempDir dir;
  const auto result = RunProcess({NIVAREL_DEMO_DATA, "night.dat", "9", "120"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  const auto recording = ReadDatFile(dir / "night.dat");
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->id, 9);
  EXPECT_EQ(recording->samples.size(), 120u);
}

// An option is no file name: it gets the usage, and no file is written under its name.
TEST(DemoData, AnOptionGetsTheUsageAndWritesNothing) {
  TempDir dir;
  for (const char* option : {"--help", "-h"}) {
    const auto result = RunProcess({NIVAREL_DEMO_DATA, option}, dir.path());
    EXPECT_EQ(result.exitCode, 2) << option;
    EXPECT_EQ(result.err, "usage: nivarel-demo-data OUT.dat [ID] [SAMPLES]\n") << option;
    EXPECT_FALSE(std::filesystem::exists(dir / option)) << option;
  }
}

}  // namespace
}  // namespace nivarel
