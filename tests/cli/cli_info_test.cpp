/*
 * Runs nivarel-cli's info command as a child process on files written into a fresh temporary
 * folder per test, and compares standard output, standard error and the exit status exactly. The
 * cases cover the five-line summary, an empty recording, how hidden characters in a title are
 * printed, damaged and absent files (status 1, message only on standard error), the sixth signals
 * line of an EDF night, and usage errors (status 2).
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "demo_recording.h"
#include "foreign_nights.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::RunProcess;
using testing::TempDir;

TEST(CliInfo, PrintsIdCountTitleAndTheFirstAndLastTimes) {
  TempDir dir;
  // 3601 samples starting 23:30:00 end 3600 seconds later, at 00:30:00 the next day, so the end
  // line crosses both midnight and the new year.
  const auto samples = MakeDemoRecording(42, 3601, DemoTime{2010, 12, 31, 23, 30, 0});
  ASSERT_TRUE(WriteFileReplacing(dir / "r.dat", EncodeDatFile(42, samples, "Night 1")));
  const auto result = RunProcess({NIVAREL_CLI, "info", (dir / "r.dat").string()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "id: 42\nsamples: 3601\ntitle: Night 1\nstart: 2010-12-31 23:30:00\n"
            "end: 2011-01-01 00:30:00\n");
}

TEST(CliInfo, AnEmptyRecordingHasNoTimes) {
  TempDir dir;
  ASSERT_TRUE(WriteFileReplacing(dir / "e.dat", EncodeDatFile(0, {}, "ReportTitle")));
  const auto result = RunProcess({NIVAREL_CLI, "info", (dir / "e.dat").string()});
  EXPECT_EQ(result.exitCode, 0);
  // With no samples the start and end lines are still printed, with nothing after the colon.
  EXPECT_EQ(result.out, "id: 0\nsamples: 0\ntitle: ReportTitle\nstart: \nend: \n");
}

// A title from a file never drives the terminal, reorders the line or starts a new one.
TEST(CliInfo, ATitleIsPrintedWithItsHiddenCharactersShown) {
  TempDir dir;
  // The literal is split because "\x07b" would be read as a single hex escape; the title holds an
  // OSC sequence ended by BEL, a clear-screen sequence, a right-to-left override and a CR LF pair.
  const std::string title =
      "a\x1B]0;x\x07"
      "b\x1B[2Jc\u202Ed\r\ne";
  ASSERT_TRUE(WriteFileReplacing(dir / "t.dat", EncodeDatFile(1, {}, title)));
  const auto result = RunProcess({NIVAREL_CLI, "info", (dir / "t.dat").string()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "id: 1\nsamples: 0\n"
            "title: a\\u001B]0;x\\u0007b\\u001B[2Jc\\u202Ed\u23CEe\n"
            "start: \nend: \n");
  // No raw ESC byte survives anywhere in the output.
  EXPECT_EQ(result.out.find('\x1B'), std::string::npos);
}

TEST(CliInfo, BadFilesGiveTheViewersMessageAndStatusOne) {
  TempDir dir;
  // A five-byte file, shorter than the samples its header counts; the expected message names both
  // numbers.
  ASSERT_TRUE(WriteFileReplacing(dir / "cut.dat", std::string("\x01\x05\x00\x00\x00", 5)));
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir / "cut.dat",
       "cut.dat is not a recording Nivarel can read: a .dat file that is damaged or was not saved "
       "by Nivarel: it is 5 bytes long, too short for the 5 samples its header counts\n"},
      {dir / "missing.dat", "can't open the file\n"}};
  // Each failure goes only to standard error with status 1, leaving standard output empty.
  for (const auto& [path, message] : cases) {
    const auto result = RunProcess({NIVAREL_CLI, "info", path.string()});
    EXPECT_EQ(result.exitCode, 1) << path;
    EXPECT_EQ(result.err, message) << path;
    EXPECT_EQ(result.out, "") << path;
  }
}

// Another program's night read from a choice of signals adds a sixth line that names them; a
// night without such a choice keeps the five lines.
TEST(CliInfo, AForeignNightSaysWhichSignalsWereRead) {
  TempDir dir;
  const demo::NightPlan night{{2024, 3, 14, 22, 30, 0}, 1, demo::MixedReadings(90, 5)};
  demo::EdfLayout layout;
  // The first signal has the kOther kind, so the SpO2 is read from "Saturation" at 3 Hz; 90
  // readings one second apart end at 22:31:29, 89 s after the start.
  layout.signalLayouts = {{"SpO2 B-B", demo::EdfValue::kOther, 3, 0, 100, 0, 1000, "%"},
                          {"Saturation", demo::EdfValue::kSpo2, 3, 0, 255, 0, 2550, "%"},
                          {"Pulse", demo::EdfValue::kPulse, 1, 0, 300, 0, 3000, "bpm"}};
  ASSERT_TRUE(WriteFileReplacing(dir / "study.edf", demo::EdfFile(night, layout)));
  const auto edf = RunProcess({NIVAREL_CLI, "info", (dir / "study.edf").string()});
  EXPECT_EQ(edf.exitCode, 0) << edf.err;
  EXPECT_EQ(edf.out,
            "id: 1\nsamples: 90\ntitle: ReportTitle\nstart: 2024-03-14 22:30:00\n"
            "end: 2024-03-14 22:31:29\nsignals: SpO2 \"Saturation\" (3 Hz, %), pulse \"Pulse\" "
            "(1 Hz, bpm)\n");
  // A ring file offers no choice of signals, so its output keeps exactly five newlines.
  ASSERT_TRUE(WriteFileReplacing(dir / "ring", demo::RingFile(night, 3)));
  const auto ring = RunProcess({NIVAREL_CLI, "info", (dir / "ring").string()});
  EXPECT_EQ(ring.exitCode, 0) << ring.err;
  EXPECT_EQ(std::count(ring.out.begin(), ring.out.end(), '\n'), 5) << ring.out;
}

// Status 2 for a missing file argument, an unknown command and no command at all.
TEST(CliInfo, WrongArgumentsAreAUsageError) {
  EXPECT_EQ(RunProcess({NIVAREL_CLI, "info"}).exitCode, 2);
  EXPECT_EQ(RunProcess({NIVAREL_CLI, "frobnicate"}).exitCode, 2);
  EXPECT_EQ(RunProcess({NIVAREL_CLI}).exitCode, 2);
}

}  // namespace
}  // namespace nivarel
