/*
 * Runs the command-line program's nights commands end to end, as a separate process inside a
 * temporary folder. Each test copies the program binary into that folder and points XDG_DATA_HOME
 * at a data folder inside it, so the library database is created there. It also writes six demo
 * .dat nights and one EDF+ night whose header names a patient. The tests then run add, list,
 * patients, rebuild and report, and check exit codes and output text, including adds from
 * concurrent processes and a library file overwritten with filler bytes. TearDown puts
 * XDG_DATA_HOME back so later tests in the same process see the value they started with.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "demo_recording.h"
#include "foreign_nights.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// nivarel-cli in a folder of its own, its library in the test's own data folder.
class CliNightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The binary sits beside the recordings, and Run uses this folder as the working folder, so
    // the relative paths in every command resolve here.
    std::filesystem::copy_file(NIVAREL_CLI, cli_);
    // The previous value is kept so TearDown can restore it, or unset the variable when there was
    // none.
    const char* before = ::getenv("XDG_DATA_HOME");
    if (before) dataHomeBefore_ = before;
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    // k serves as the recording ID, the .dat ID and the last argument of MakeDemoRecording, so the
    // six files differ. Each holds 3600 samples, which list shows as a recording of 1:00.
    for (int k = 1; k <= 6; ++k) {
      const auto samples =
          MakeDemoRecording(k, 3600, {2024, 6, k, 22, 0, 0}, static_cast<std::uint32_t>(k));
      WriteNight("nights/n" + std::to_string(k) + ".dat",
                 EncodeDatFile(static_cast<std::uint8_t>(k), samples, "Night"));
    }
    // Only the SpO2 and Pulse signals are laid out. The header's patient field lets add file this
    // night under a patient of its own, which the .dat files cannot do.
    demo::EdfLayout edf;
    edf.signalLayouts = {{"SpO2", demo::EdfValue::kSpo2, 1}, {"Pulse", demo::EdfValue::kPulse, 1}};
    edf.patient = "X F 02-MAY-1951 Ann_Example";
    WriteNight("nights/lab/ann.edf",
               demo::EdfFile({{2024, 7, 1, 23, 0, 0}, 1, demo::MixedReadings(1200, 3)}, edf));
  }
  // Restores the environment saved in SetUp, because setenv changes the whole test process and not
  // just this test.
  void TearDown() override {
    if (dataHomeBefore_) {
      ::setenv("XDG_DATA_HOME", dataHomeBefore_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }

  // The folder is created first because some names, such as nights/lab/ann.edf, have a parent
  // folder that does not exist yet.
  void WriteNight(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories((dir_ / name).parent_path());
    ASSERT_TRUE(WriteFileReplacing(dir_ / name, bytes));
  }

  // The binary path goes first as argv[0]. The process runs with the temp folder as its working
  // folder.
  testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_.string());
    return testing::RunProcess(args, dir_.path());
  }

  // Counts newline characters, so a last line without a newline is not counted. For example, a
  // header plus two rows, each ending in a newline, gives 3.
  static int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  // This path follows from the XDG_DATA_HOME that SetUp sets, so every test finds the library that
  // its own runs created.
  std::filesystem::path LibraryFile() const { return dir_ / "data/nivarel/library.sqlite"; }

  std::optional<std::string> dataHomeBefore_;
  testing::TempDir dir_;
  // dir_ is declared before cli_, so it is constructed first and this initialiser can use it.
  std::filesystem::path cli_ = dir_ / "nivarel-cli";
};

// Checks add's numbering and its reports, the patients and list output, and the exit codes: 0 on
// success, 1 when something was not added or does not exist, 2 for usage errors.
TEST_F(CliNightsTest, AddsListsAndReAddsNothing) {
  // Both .dat files go under one new patient, which becomes patient 1. They are numbered nights 1
  // and 2 in the order given.
  const auto added =
      Run({"nights", "add", "--new-patient", "Bob Example", "nights/n1.dat", "nights/n2.dat"});
  EXPECT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(
      added.out,
      "added: nights/n1.dat (night 1, patient 1)\nadded: nights/n2.dat (night 2, patient 1)\n");
  // The EDF+ file names its patient; the .dat files name none.
  const auto named = Run({"nights", "add", "nights"});
  // Adding the whole folder finds all seven files. n1 and n2 are reported as already present. The
  // EDF becomes night 3 under a new patient 2. n3 to n6 name no patient and no patient was given,
  // so exactly those 4 are counted as not added, and the non-zero exit says so.
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_NE(named.out.find("added: nights/lab/ann.edf (night 3, patient 2)"), std::string::npos)
      << named.out;
  EXPECT_NE(named.out.find("already in the library: nights/n1.dat (night 1, patient 1)"),
            std::string::npos);
  EXPECT_NE(named.err.find("nights/n3.dat: the recording names no patient"), std::string::npos)
      << named.err;
  EXPECT_NE(named.err.find("4 files were not added"), std::string::npos) << named.err;

  // The table is tab-separated. Empty dateOfBirth and recordNumber columns show as adjacent tabs.
  // The nights column counts each patient's nights (2 and 1).
  const auto patients = Run({"nights", "patients"});
  EXPECT_EQ(patients.out,
            "patient\tname\tdateOfBirth\trecordNumber\tnights\n1\tBob Example\t\t\t2\n"
            "2\tAnn Example\t\t\t1\n");
  // Patient 1 has two nights, so the CSV has a header plus 2 rows. rfind with position 0 checks
  // only that the output starts with the header and the first row's leading fields.
  const auto list = Run({"nights", "list", "--patient", "1", "--csv"});
  EXPECT_EQ(list.exitCode, 0);
  ASSERT_EQ(Lines(list.out), 3) << list.out;
  EXPECT_EQ(list.out.rfind("night,patient,start,recording,analysed,odi3,odi4,t90,nadir,meanSpo2,"
                           "burden,pulseRiseIndex,severity,state,path\n1,1,2024-06-01 22:00:00,"
                           "1:00,1:00,",
                           0),
            0u)
      << list.out;
  // Without --patient every night is listed: a header plus nights 1 to 3 gives 4 lines.
  EXPECT_EQ(Lines(Run({"nights", "list"}).out), 4);
  // A patient number that does not exist is a runtime failure (1), not a usage error.
  EXPECT_EQ(Run({"nights", "add", "--patient", "9", "nights/n3.dat"}).exitCode, 1);
  // --patient and --new-patient together, and an unknown subcommand below, are usage errors (2).
  EXPECT_EQ(Run({"nights", "add", "--patient", "1", "--new-patient", "X", "n3.dat"}).exitCode, 2);
  EXPECT_EQ(Run({"nights", "lists"}).exitCode, 2);
}

// Four processes add to one library at the same moment. Each must succeed without reporting a
// lock, and all four nights must end up in the library.
TEST_F(CliNightsTest, TwoProcessesAddingAtOnceLoseNoNightAndNeverSayLocked) {
  // Patient 1 is created before the threads start, so every concurrent add names a patient that
  // already exists.
  ASSERT_EQ(Run({"nights", "add", "--new-patient", "Bob", "nights/n1.dat"}).exitCode, 0);
  // The vector is sized before the threads start and each thread writes only its own slot, so no
  // element is shared between threads.
  std::vector<testing::ProcessResult> results(4);
  std::vector<std::thread> adders;
  for (int k = 0; k < 4; ++k) {
    // k is captured by value because the loop variable changes while the threads run.
    adders.emplace_back([&, k] {
      results[k] =
          Run({"nights", "add", "--patient", "1", "nights/n" + std::to_string(k + 2) + ".dat"});
    });
  }
  for (std::thread& adder : adders) adder.join();
  for (const auto& result : results) {
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("locked"), std::string::npos) << result.err;
  }
  // One night from before plus the four concurrent ones, under a header: 6 lines.
  EXPECT_EQ(Lines(Run({"nights", "list", "--patient", "1"}).out), 6);
}

// Overwrites the library with filler bytes and checks three things: list reports the damage
// without touching the recordings, rebuild recreates the library from the folder, and the damaged
// file is kept as .old.
TEST_F(CliNightsTest, ADamagedLibraryIsSaidSoAndRebuiltFromTheRecordings) {
  ASSERT_EQ(Run({"nights", "add", "--new-patient", "Bob", "nights"}).exitCode, 0);
  const std::string recording = testing::FileText(dir_ / "nights/n1.dat");
  // 8192 bytes of a single repeated byte replace the database, so it no longer opens as SQLite.
  ASSERT_TRUE(WriteFileReplacing(LibraryFile(), std::string(8192, '\x5a')));
  // The write-ahead log and shared-memory files are removed so SQLite cannot use them to recover
  // the database.
  std::filesystem::remove(LibraryFile().string() + "-wal");
  std::filesystem::remove(LibraryFile().string() + "-shm");

  const auto list = Run({"nights", "list"});
  EXPECT_EQ(list.exitCode, 1);
  EXPECT_NE(list.err.find("cannot be read"), std::string::npos) << list.err;
  EXPECT_NE(list.err.find("The recordings are untouched; rebuild the library from them."),
            std::string::npos);
  // The recording must be byte for byte what it was before the failed list.
  EXPECT_EQ(testing::FileText(dir_ / "nights/n1.dat"), recording);

  const auto rebuilt = Run({"nights", "rebuild", "nights"});
  EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
  // A header plus all seven recordings gives 8 lines.
  EXPECT_EQ(Lines(Run({"nights", "list"}).out), 8);
  // After the rebuild, patients are numbered again from the recordings alone. The EDF's named
  // patient becomes 1, and the six .dat nights, which name no patient, are gathered under an
  // Unnamed patient 2. The name given earlier with --new-patient appears nowhere in the
  // recordings.
  EXPECT_EQ(Run({"nights", "patients"}).out,
            "patient\tname\tdateOfBirth\trecordNumber\tnights\n1\tAnn Example\t\t\t1\n"
            "2\tUnnamed\t\t\t6\n");
  // The damaged library is kept beside the new one, unchanged, under a .old suffix.
  EXPECT_EQ(testing::FileText(LibraryFile().string() + ".old"), std::string(8192, '\x5a'));
}

#ifdef NIVAREL_CLI_RENDER
// Built only when NIVAREL_CLI_RENDER is defined. The PDF's text is extracted with pdftotext
// -layout and searched for headings, table cells and the page numbers of a two-page report.
TEST_F(CliNightsTest, ThePatientReportReadsBackWithItsTableChartsAndPageNumbers) {
  ASSERT_EQ(Run({"nights", "add", "--new-patient", "Bob Example", "nights"}).exitCode, 0);
  const auto report = Run({"nights", "report", "--patient", "1", "bob.pdf"});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  // pdftotext writes the extracted text to standard output because of the final "-" argument.
  const auto text =
      testing::RunProcess({"/usr/bin/pdftotext", "-layout", (dir_ / "bob.pdf").string(), "-"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // Besides the headings, these include the count of seven nights, a night's date cell, a 1:00
  // duration and both page footers.
  for (const char* expected :
       {"Patient report", "Bob Example", "Nights:", "7, from 2024-06-01 to 2024-07-01",
        "ODI4 (events per hour)", "T90 (% of analysed time below 90 %)", "Held nadir (%)",
        "Nights of Bob Example", "ODI4 /h", "Severity", "2024-06-03", "1:00", "page 1 of 2",
        "page 2 of 2"}) {
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
  }
  const auto list = Run({"nights", "list", "--csv"}).out;
  // A severity word must appear in the report exactly when the CSV list has it as a field. This
  // keeps the two outputs in agreement without fixing which severities the demo nights produce.
  for (const char* severity : {"normal", "mild", "moderate", "severe"}) {
    EXPECT_EQ(text.out.find(std::string(" ") + severity) != std::string::npos,
              list.find(std::string(",") + severity + ",") != std::string::npos)
        << severity;
  }
  // A patient with no nights fails at run time (1). An output name that is not .pdf is a usage
  // error (2).
  EXPECT_EQ(Run({"nights", "report", "--patient", "5", "x.pdf"}).exitCode, 1);
  EXPECT_EQ(Run({"nights", "report", "--patient", "1", "x.png"}).exitCode, 2);
}
#endif

}  // namespace
}  // namespace nivarel
