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
  for (const char* time : {"2010-05-28 24:00:00", "2010-05-28 14:60:00", "2010-05-28 14:30:60",
                           "2010-13-01 00:00:00", "2010-02-30 00:00:00", "2010-00-10 00:00:00",
                           "2010-05-28 -1:00:00", "2070-05-28 14:30:45", "1999-12-31 23:59:59"}) {
    const auto result =
        RunProcess({NIVAREL_CLI, "set-clock", "--port", "nivarel-no-such-port", time});
    EXPECT_EQ(result.exitCode, 2) << time;
  }
  // The last year the device's clock holds goes as far as the search for the device.
  const auto last = RunProcess(
      {NIVAREL_CLI, "set-clock", "--port", "nivarel-no-such-port", "2063-12-31 23:59:59"});
  EXPECT_EQ(last.exitCode, 1);
}

}  // namespace
}  // namespace nivarel
