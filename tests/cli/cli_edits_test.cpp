/*
 * Runs the built nivarel-cli on a 30000-second demo night to set, list and apply analysis edits.
 * An edit is a lights-off to lights-on period or an excluded span with a reason, kept in
 * night.dat.nivarel-edits beside the recording. The figures from analyse and the rows from events
 * are compared with ComputeClinicalFigures and FindDesaturations on the same samples and edits. A
 * sidecar that does not match its recording is named, ignored by analyse and left untouched.
 * XDG_DATA_HOME points inside the temporary folder during each test.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/edits_sidecar.h"
#include "store/file_io.h"
#include "store/patient_file.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::FileText;
using testing::RunProcess;
using testing::TempDir;

// The figure `key` of the "clinical" object of analyse's output.
std::string ClinicalValue(const std::string& json, const std::string& key) {
  const std::size_t clinical = json.find("\"clinical\":");
  std::smatch match;
  const std::string tail = json.substr(clinical);
  // Takes the key's value up to the next comma or brace, as printed (for example 93.0 or null),
  // searching from the clinical object to the end; "?" if the key is not found.
  if (!std::regex_search(tail, match, std::regex("\"" + key + "\":([^,}]+)"))) return "?";
  return match[1];
}

// nivarel-cli in a folder of its own, with its own user data folder, on a demo night starting
// at 22:00:00.
class CliEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(NIVAREL_CLI, cli_);
    ASSERT_EQ(PatientFile(dir_ / "bldb" / "pationtrec.dat").Ensure(),
              PatientFile::EnsureResult::kCreated);
    ASSERT_TRUE(WriteFileReplacing(night_, EncodeDatFile(3, samples_, "Night")));
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  // Unset so this test's folder does not stay in the environment for later tests in the process.
  void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

  testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_.string());
    return RunProcess(args, dir_.path());
  }

  // What the figures must be with `edits` applied, as analyse prints them.
  void ExpectFigures(const std::string& json, const AnalysisEdits& edits) {
    // The library, applied to the same samples and edits, gives the values analyse must print,
    // compared as text.
    const ClinicalFigures f = ComputeClinicalFigures(samples_, edits);
    EXPECT_EQ(ClinicalValue(json, "validSeconds"), std::to_string(f.validSeconds));
    EXPECT_EQ(ClinicalValue(json, "odi3Events"), std::to_string(f.odi3Events));
    EXPECT_EQ(ClinicalValue(json, "below90Seconds"), std::to_string(f.below90Seconds));
    EXPECT_EQ(ClinicalValue(json, "spo2Nadir"), std::to_string(f.spo2Nadir));
  }

  TempDir dir_;
  std::filesystem::path cli_ = dir_ / "nivarel-cli";
  std::filesystem::path night_ = dir_ / "night.dat";
  // One sample per second, as the recordingSeconds value of 30000 shows.
  std::vector<SampleRecord> samples_ = MakeDemoRecording(3, 30000, {.hour = 22, .minute = 0});
};

TEST_F(CliEdits, EditsWrittenByTheCommandLineChangeEveryFigureAndLeaveTheRecordingAsItWas) {
  const std::string recording = FileText(night_);
  auto result = Run({"edits", "night.dat"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "no edits\n");

  // 22:30 is a clock time, 1800 s after the 22:00 start, and +7:30 is an offset of 27000 s.
  // 3000-5700 is given in seconds, and 02:00-02:10:30 in clock times, which are 14400-15030 s. The
  // text after each span is its reason.
  result = Run({"edits", "night.dat", "--period", "22:30-+7:30", "--exclude", "3000-5700:probe off",
                "--exclude", "02:00-02:10:30:awake, then up"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("edits: night.dat.nivarel-edits\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("lights off: 22:30:00 (+0:30:00, 1800 s)"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("lights on: 05:30:00 (+7:30:00, 27000 s)"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("excluded: 22:50:00-23:35:00 (3000-5700 s, 45 min)  probe off"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("excluded: 02:00:00-02:10:30 (14400-15030 s, 10 min 30 s)  awake, "
                            "then up"),
            std::string::npos)
      << result.out;
  // The recording is unchanged, and listing again reproduces the output, so the sidecar holds what
  // was set.
  EXPECT_EQ(FileText(night_), recording);
  EXPECT_EQ(Run({"edits", "night.dat"}).out, result.out);

  const AnalysisEdits edits{{1800, 27000}, {{3000, 5700}, {14400, 15030}}};
  result = Run({"analyse", "night.dat"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ExpectFigures(result.out, edits);
  // outsidePeriodSeconds 4800 = 1800 + (30000 - 27000); excludedSeconds 3330 = 2700 + 630;
  // analysedSeconds 21870 = 30000 - 4800 - 3330.
  EXPECT_NE(result.out.find("\"edits\":{\"recordingSeconds\":30000,\"periodStart\":1800,"
                            "\"periodEnd\":27000,\"outsidePeriodSeconds\":4800,"
                            "\"excludedSeconds\":3330,\"analysedSeconds\":21870,\"excluded\":["
                            "{\"start\":3000,\"end\":5700,\"seconds\":2700,\"reason\":\"probe "
                            "off\"},{\"start\":14400,\"end\":15030,\"seconds\":630,\"reason\":"
                            "\"awake, then up\"}]}}"),
            std::string::npos)
      << result.out;
  const std::string withEdits = result.out;
  // --no-edits gives the figures of the unedited samples, which differ from the figures with
  // edits.
  result = Run({"analyse", "night.dat", "--no-edits"});
  ExpectFigures(result.out, {});
  EXPECT_NE(result.out, withEdits);

  result = Run({"events", "night.dat"});
  const std::vector<Desaturation> events = FindDesaturations(samples_, edits);
  ASSERT_GT(events.size(), 0u);
  // One header line plus one line per desaturation found with the same edits, so events applies
  // the sidecar too.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'),
            static_cast<long>(events.size()) + 1);
  EXPECT_NE(result.out.find("\n" + std::to_string(events.front().startSecond) + ","),
            std::string::npos);
}

// A reason typed elsewhere never drives the terminal or reorders the line it is printed on.
TEST_F(CliEdits, AReasonIsPrintedWithItsHiddenCharactersShown) {
  const auto result = Run({"edits", "night.dat", "--exclude", "3000-5700:a\x1B[2Jb\u202Ec"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("45 min)  a\\u001B[2Jb\\u202Ec"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find('\x1B'), std::string::npos);
}

TEST_F(CliEdits, BadSpansAreRefusedAndWriteNothing) {
  // 5000-4000 ends before it starts, 10:00-11:00 lies outside the night's 22:00 to 06:20, 0-30001
  // ends past the last second, x-1 is no number, and 100 has no end.
  for (const std::string span : {"5000-4000", "10:00-11:00", "0-30001", "x-1", "100"}) {
    SCOPED_TRACE(span);
    const auto result = Run({"edits", "night.dat", "--exclude", span});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("is no span of this recording"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "night.dat.nivarel-edits"));
}

TEST_F(CliEdits, AnotherRecordingsAndDamagedSidecarsAreNamedNotAppliedAndNotOverwritten) {
  ASSERT_EQ(Run({"edits", "night.dat", "--exclude", "3000-5700:probe off"}).exitCode, 0);
  // A second demo night with the same id, length and start, yet night.dat's sidecar copied beside
  // it is recognized as belonging to another recording.
  const auto other = MakeDemoRecording(3, 30000, {.hour = 22, .minute = 0}, 7);
  ASSERT_TRUE(WriteFileReplacing(dir_ / "other.dat", EncodeDatFile(3, other, "Night")));
  std::filesystem::copy_file(dir_ / "night.dat.nivarel-edits", dir_ / "other.dat.nivarel-edits");
  const std::string sidecar = FileText(dir_ / "other.dat.nivarel-edits");

  // Dropping the last ten bytes gives a sidecar that ends early.
  const std::string truncated = sidecar.substr(0, sidecar.size() - 10);
  ASSERT_TRUE(WriteFileReplacing(dir_ / "cut.dat", EncodeDatFile(3, samples_, "Night")));
  ASSERT_TRUE(WriteFileReplacing(dir_ / "cut.dat.nivarel-edits", truncated));

  struct Case {
    std::string night;
    std::string says;
    std::string content;
    std::vector<SampleRecord> samples;
  };
  for (const Case& c : {Case{"other.dat", "belongs to another recording", sidecar, other},
                        Case{"cut.dat", "is damaged: it ends early", truncated, samples_}}) {
    SCOPED_TRACE(c.night);
    auto result = Run({"analyse", c.night});
    // analyse still succeeds, names the problem on standard error and reports the figures without
    // edits.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    const ClinicalFigures plain = ComputeClinicalFigures(c.samples);
    EXPECT_EQ(ClinicalValue(result.out, "validSeconds"), std::to_string(plain.validSeconds));
    // Writing new edits over a mismatched or damaged sidecar fails with exit code 1 and leaves its
    // bytes as they were.
    result = Run({"edits", c.night, "--exclude", "100-200"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Nothing was written"), std::string::npos) << result.err;
    EXPECT_EQ(FileText(dir_ / (c.night + ".nivarel-edits")), c.content);
  }
}

}  // namespace
}  // namespace nivarel
