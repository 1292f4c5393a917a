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

// The device would take an impossible date or time as it is: such a time is refused.
TEST(CliSetClock, AnImpossibleDateOrTimeIsAUsageError) {
  for (const char* time :
       {"2010-05-28 24:00:00", "2010-05-28 14:60:00", "2010-05-28 14:30:60", "2010-13-01 00:00:00",
        "2010-02-30 00:00:00", "2010-00-10 00:00:00", "2010-05-28 -1:00:00"}) {
    const auto result =
        RunProcess({NIVAREL_CLI, "set-clock", "--port", "nivarel-no-such-port", time});
    EXPECT_EQ(result.exitCode, 2) << time;
  }
}

}  // namespace
}  // namespace nivarel
