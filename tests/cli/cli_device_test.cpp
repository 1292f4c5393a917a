#include <gtest/gtest.h>

#include "support/run_process.h"

namespace nivarel {
namespace {

using testing::RunProcess;

// A mistyped ID must not become "every ID": the device would lose all its recordings.
TEST(CliDelete, AnIdThatIsNotAWholeNumberIsAUsageError) {
  for (const char* id : {"abc", "3x", "", "-1", "128"}) {
    const auto result = RunProcess(
        {NIVAREL_CLI, "delete", "--port", "nivarel-no-such-port", "--id", id, "--type", "all"});
    EXPECT_EQ(result.exitCode, 2) << id;
  }
}

}  // namespace
}  // namespace nivarel
