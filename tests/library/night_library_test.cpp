/*
 * Tests NightLibrary, the SQLite-backed list of patients and their recorded nights, against real
 * files in a temporary folder. A night is summarised with SummariseNight, and AddNight then stores
 * it under the patient a callback gives. AddNight recognises a night by its content hash, so the
 * same bytes are not stored twice, and reports whether the night was added, already there, found
 * at a new path, or read again after its bytes or saved edits changed. Other tests cover upgrading
 * a version 1 library, refusing a damaged or newer one and setting it aside, several connections
 * writing at once, and the severity classes of the oxygen desaturation index.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <thread>

#include "analysis/clinical_fields.h"
#include "demo_recording.h"
#include "library/night_library.h"
#include "store/dat_file.h"
#include "store/edits_sidecar.h"
#include "store/file_io.h"
#include "store/sha256.h"
#include "support/file_text.h"
#include "support/motion_night.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// A real library file in a folder of the test's own, beside recordings written there.
class NightLibraryTest : public ::testing::Test {
 protected:
  // seed sets both the readings and the day in May, so seed 1 starts on 2024-05-01 at 23:00; each
  // night holds 7200 samples.
  std::filesystem::path WriteNight(const std::string& name, std::uint32_t seed, int id = 1) {
    const auto path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    const auto samples =
        MakeDemoRecording(id, 7200, {2024, 5, static_cast<int>(seed), 23, 0, 0}, seed);
    EXPECT_TRUE(
        WriteFileReplacing(path, EncodeDatFile(static_cast<std::uint8_t>(id), samples, "Night")));
    return path;
  }

  // SummariseNight gives either a summary or an error text; the error text is shown when the
  // expectation fails.
  NightSummary Read(const std::filesystem::path& path) {
    auto read = SummariseNight(path, PatientFile(dir_ / "patients.dat"), dir_ / "data");
    EXPECT_TRUE(std::holds_alternative<NightSummary>(read)) << std::get<std::string>(read);
    return std::get<NightSummary>(read);
  }

  // The library file lies two folders down in the temporary folder, and most tests do not create
  // those folders, so Open is relied on to make them.
  NightLibrary OpenLibrary() {
    std::string error;
    auto library = NightLibrary::Open(libraryPath_, error);
    EXPECT_TRUE(library) << error;
    return std::move(*library);
  }

  // A patient callback that always answers the given id and ignores its text argument.
  static NightLibrary::PatientOfNight To(std::int64_t patient) {
    return [patient](std::string&) { return std::optional<std::int64_t>(patient); };
  }

  // Returns 0 when the patient could not be added, after recording that as a failure.
  std::int64_t NewPatient(NightLibrary& library, const std::string& name) {
    Patient patient;
    patient.name = name;
    patient.dateOfBirth = "1961-02-03";
    const auto id = library.AddPatient(patient);
    EXPECT_TRUE(id);
    return id.value_or(0);
  }

  testing::TempDir dir_;
  std::filesystem::path libraryPath_ = dir_ / "data/nivarel/library.sqlite";
};

TEST_F(NightLibraryTest, AddsListsAndNeverAddsTheSameRecordingTwice) {
  NightLibrary library = OpenLibrary();
  const auto ann = NewPatient(library, "Ann");
  const auto first = WriteNight("a/first.dat", 3);
  const auto second = WriteNight("a/second.dat", 1);
  // first starts on May 3 and second on May 1, so the order of adding differs from the order of
  // start.
  EXPECT_EQ(library.AddNight(To(ann), first, Read(first)).result, AddResult::kAdded);
  EXPECT_EQ(library.AddNight(To(ann), second, Read(second)).result, AddResult::kAdded);
  // The same bytes under another name, and the same file again, add nothing.
  std::filesystem::copy_file(first, dir_ / "copy.dat");
  // Matching goes by content hash, not by path: the copy holds first's bytes, so it reports
  // first's night id.
  const auto again = library.AddNight(To(ann), dir_ / "copy.dat", Read(dir_ / "copy.dat"));
  EXPECT_EQ(again.result, AddResult::kAlreadyThere);
  EXPECT_EQ(library.AddNight(To(ann), first, Read(first)).result, AddResult::kAlreadyThere);

  // Nights come ordered by start, so first's night, the later one, is nights[1].
  const auto nights = library.Nights(ann);
  ASSERT_EQ(nights.size(), 2u);
  EXPECT_EQ(again.nightId, nights[1].id);
  // By start: the second file's night is the earlier one.
  EXPECT_EQ(nights[0].path, std::filesystem::weakly_canonical(second).string());
  EXPECT_EQ(nights[0].start, "2024-05-01 23:00:00");
  EXPECT_EQ(nights[0].format, "Data file");
  EXPECT_EQ(nights[0].samples, 7200);
  const NightSummary expected = Read(second);
  // A night with no saved edits carries the hash of empty text as its edits hash.
  EXPECT_EQ(nights[0].contentHash, IdentifyFile(second)->sha256);
  EXPECT_EQ(nights[0].editsHash, Sha256Hex(""));
  EXPECT_EQ(nights[0].Figure("odi4"), expected.clinical.odi4);
  EXPECT_EQ(nights[0].Figure("spo2Nadir"), expected.clinical.spo2Nadir);
  EXPECT_EQ(nights[0].Figure("desaturationBurden"), expected.clinical.desaturationBurden);
  EXPECT_EQ(StateOf(nights[0]), NightState::kPresent);
  // An unknown patient id gives an empty list, not an error.
  EXPECT_TRUE(library.Nights(ann + 1).empty());
  ASSERT_EQ(library.Patients().size(), 1u);
  EXPECT_EQ(library.Patients()[0].dateOfBirth, "1961-02-03");
}

// A figure a night cannot have is no row: the desaturations with motion of a night that records
// motion are kept, a .dat night has none rather than 0.
TEST_F(NightLibraryTest, DesaturationsWithMotionAreKeptForANightThatRecordsMotion) {
  NightLibrary library = OpenLibrary();
  const auto ann = NewPatient(library, "Ann");
  const auto ring = dir_ / "ring.csv";
  ASSERT_TRUE(WriteFileReplacing(ring, std::string_view(testing::MotionNight::Csv())));
  const auto dat = WriteNight("night.dat", 2);
  ASSERT_EQ(library.AddNight(To(ann), ring, Read(ring)).result, AddResult::kAdded);
  ASSERT_EQ(library.AddNight(To(ann), dat, Read(dat)).result, AddResult::kAdded);
  const auto nights = library.Nights(ann);
  ASSERT_EQ(nights.size(), 2u);
  // The order of these two nights is not fixed by this test, so each is picked by its path.
  const auto& ringNight = nights[0].path.ends_with("ring.csv") ? nights[0] : nights[1];
  const auto& datNight = &ringNight == &nights[0] ? nights[1] : nights[0];
  EXPECT_EQ(ringNight.Figure("desaturationsWithMotion"), 1.0);
  EXPECT_EQ(ringNight.Figure("odi3Events"), 2.0);
  EXPECT_EQ(datNight.Figure("desaturationsWithMotion"), std::nullopt);
  EXPECT_TRUE(datNight.Figure("odi3Events").has_value());
}

TEST_F(NightLibraryTest, AMovedRecordingIsShownAsSuchAndFoundAgain) {
  NightLibrary library = OpenLibrary();
  const auto ann = NewPatient(library, "Ann");
  const auto night = WriteNight("a/night.dat", 2);
  const auto added = library.AddNight(To(ann), night, Read(night));
  std::filesystem::create_directories(dir_ / "b");
  // StateOf looks at the file on disk: after the rename the stored path holds nothing, so the
  // night shows as moved.
  std::filesystem::rename(night, dir_ / "b/night.dat");
  EXPECT_EQ(StateOf(library.Nights()[0]), NightState::kMoved);

  // Adding the file from its new path matches it by content and updates the same row's path
  // instead of making a new night.
  const auto found = library.AddNight(To(ann), dir_ / "b/night.dat", Read(dir_ / "b/night.dat"));
  EXPECT_EQ(found.result, AddResult::kReFound);
  EXPECT_EQ(found.nightId, added.nightId);
  ASSERT_EQ(library.Nights().size(), 1u);
  EXPECT_EQ(library.Nights()[0].path, std::filesystem::weakly_canonical(dir_ / "b/night.dat"));
  EXPECT_EQ(StateOf(library.Nights()[0]), NightState::kPresent);
}

TEST_F(NightLibraryTest, AChangedRecordingOrChangedEditsAreReadAgain) {
  NightLibrary library = OpenLibrary();
  const auto ann = NewPatient(library, "Ann");
  const auto night = WriteNight("night.dat", 2);
  const auto added = library.AddNight(To(ann), night, Read(night));
  const double odi4 = *library.Nights()[0].Figure("odi4");

  // Other readings of the same length at the same path.
  WriteNight("night.dat", 9);
  // Seed 9 gives other readings with the same sample count, so only the content tells the file
  // apart, and the stored night now shows as changed.
  EXPECT_EQ(StateOf(library.Nights()[0]), NightState::kChanged);
  const auto reread = library.AddNight(To(ann), night, Read(night));
  // The re-read keeps the night's id and replaces its figures with the ones read now.
  EXPECT_EQ(reread.result, AddResult::kReRead);
  EXPECT_EQ(reread.nightId, added.nightId);
  ASSERT_EQ(library.Nights().size(), 1u);
  EXPECT_EQ(StateOf(library.Nights()[0]), NightState::kPresent);
  EXPECT_EQ(library.Nights()[0].Figure("odi4"), Read(night).clinical.odi4);
  EXPECT_NE(library.Nights()[0].Figure("odi4"), odi4);

  // Edits saved for the night: its figures and edits hash follow them.
  NightEdits edits;
  // Excludes the first hour, seconds 0 to 3600.
  edits.excluded.push_back({0, 3600, "sensor off", StampNow()});
  // The sidecar goes into the data folder that Read passes to SummariseNight, so the next summary
  // sees the exclusion.
  ASSERT_EQ(SaveSidecar(night, *IdentifyFile(night), edits, dir_ / "data", false).outcome,
            SidecarSaveOutcome::kSaved);
  const NightSummary edited = Read(night);
  EXPECT_EQ(edited.clinical.excludedSeconds, 3600);
  // The file's bytes are the same as at the last add; the changed edits hash alone makes this a
  // re-read.
  EXPECT_EQ(library.AddNight(To(ann), night, edited).result, AddResult::kReRead);
  EXPECT_EQ(library.Nights()[0].editsHash, AnalysisEditsHash(edits));
  EXPECT_EQ(library.Nights()[0].Figure("validSeconds"), edited.clinical.validSeconds);
}

// The layout of version 1, as that version wrote it.
constexpr const char* kVersion1Library = R"(
CREATE TABLE patients(id INTEGER PRIMARY KEY, name TEXT NOT NULL,
  date_of_birth TEXT NOT NULL DEFAULT '', record_number TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '');
CREATE TABLE nights(id INTEGER PRIMARY KEY, patient_id INTEGER NOT NULL REFERENCES patients(id),
  path TEXT NOT NULL, content_hash TEXT NOT NULL UNIQUE, format TEXT NOT NULL,
  start TEXT NOT NULL, end TEXT NOT NULL, samples INTEGER NOT NULL);
CREATE INDEX nights_by_patient ON nights(patient_id, start);
CREATE TABLE night_figures(night_id INTEGER NOT NULL REFERENCES nights(id) ON DELETE CASCADE,
  name TEXT NOT NULL, value REAL NOT NULL, PRIMARY KEY(night_id, name)) WITHOUT ROWID;
PRAGMA user_version = 1;
)";

TEST_F(NightLibraryTest, ALibraryOfTheFormerVersionIsBroughtUpToDateWithItsNights) {
  // Builds a version 1 library by hand, holding one night whose content hash matches this file,
  // and then lets Open upgrade it.
  const auto night = WriteNight("night.dat", 4);
  const std::string hash = IdentifyFile(night)->sha256;
  std::filesystem::create_directories(libraryPath_.parent_path());
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open(libraryPath_.c_str(), &old), SQLITE_OK);
  // Patient 7 with a note, and night 3 with one figure; the path is written in canonical form, as
  // the library stores paths.
  const std::string rows = std::string(kVersion1Library) +
                           "INSERT INTO patients(id, name, note) VALUES(7, 'Bob', 'follow-up');"
                           "INSERT INTO nights VALUES(3, 7, '" +
                           std::filesystem::weakly_canonical(night).string() + "', '" + hash +
                           "', 'Data file', '2024-05-04 23:00:00', '2024-05-05 00:59:59', 7200);"
                           "INSERT INTO night_figures VALUES(3, 'odi4', 12.5);";
  ASSERT_EQ(sqlite3_exec(old, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(old);

  NightLibrary library = OpenLibrary();
  ASSERT_EQ(library.Nights().size(), 1u);
  const LibraryNight kept = library.Nights()[0];
  EXPECT_EQ(kept.id, 3);
  EXPECT_EQ(kept.patientId, 7);
  EXPECT_EQ(kept.Figure("odi4"), 12.5);
  // Rows from version 1 have no edits hash, and the upgrade leaves it empty.
  EXPECT_EQ(kept.editsHash, "");
  EXPECT_EQ(library.FindPatient(7)->note, "follow-up");
  // Without an edits hash the night is read again when it is next added, and keeps its patient.
  const auto reread = library.AddNight(To(99), night, Read(night));
  // To(99) names a patient that does not exist; the re-read here keeps the night's patient 7
  // instead of taking the callback's.
  EXPECT_EQ(reread.result, AddResult::kReRead);
  EXPECT_EQ(reread.patientId, 7);
  EXPECT_EQ(library.Nights()[0].editsHash, Sha256Hex(""));
  EXPECT_EQ(library.Nights()[0].Figure("odi4"), Read(night).clinical.odi4);

  // Reopens the file directly to check that the upgrade wrote the current schema version.
  sqlite3* upgraded = nullptr;
  ASSERT_EQ(sqlite3_open(libraryPath_.c_str(), &upgraded), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  sqlite3_prepare_v2(upgraded, "PRAGMA user_version", -1, &version, nullptr);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), kLibrarySchemaVersion);
  sqlite3_finalize(version);
  sqlite3_close(upgraded);
}

TEST_F(NightLibraryTest, ALibraryOfANewerVersionOrDamagedIsRefusedAndCanBeSetAside) {
  const auto night = WriteNight("night.dat", 5);
  const std::string recording = testing::FileText(night);
  std::filesystem::create_directories(libraryPath_.parent_path());
  // 4096 bytes of 'x' are not an SQLite database.
  ASSERT_TRUE(WriteFileReplacing(libraryPath_, std::string(4096, 'x')));
  std::string error;
  EXPECT_FALSE(NightLibrary::Open(libraryPath_, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  EXPECT_NE(error.find("The recordings are untouched"), std::string::npos) << error;
  EXPECT_EQ(testing::FileText(night), recording);

  // SetLibraryAside renames the library to ".old".
  ASSERT_TRUE(SetLibraryAside(libraryPath_));
  EXPECT_EQ(testing::FileText(libraryPath_.string() + ".old"), std::string(4096, 'x'));
  // A second rebuild keeps the first library set aside: it may be the only copy of the notes.
  ASSERT_TRUE(WriteFileReplacing(libraryPath_, std::string(4096, 'y')));
  // With ".old" taken, the next set-aside goes to ".old.2". Its "-wal" file moves along under the
  // same suffix, so nothing of the library stays at the original path.
  ASSERT_TRUE(WriteFileReplacing(libraryPath_.string() + "-wal", std::string(64, 'w')));
  ASSERT_TRUE(SetLibraryAside(libraryPath_));
  EXPECT_EQ(testing::FileText(libraryPath_.string() + ".old"), std::string(4096, 'x'));
  EXPECT_EQ(testing::FileText(libraryPath_.string() + ".old.2"), std::string(4096, 'y'));
  EXPECT_EQ(testing::FileText(libraryPath_.string() + ".old.2-wal"), std::string(64, 'w'));
  EXPECT_FALSE(std::filesystem::exists(libraryPath_));
  EXPECT_FALSE(std::filesystem::exists(libraryPath_.string() + "-wal"));
  // Once the old file is set aside, Open starts a fresh library at the same path.
  NightLibrary rebuilt = OpenLibrary();
  EXPECT_EQ(rebuilt.AddNight(To(NewPatient(rebuilt, "Ann")), night, Read(night)).result,
            AddResult::kAdded);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(libraryPath_.c_str(), &db), SQLITE_OK);
  // A user_version of 9, above the version this library writes, makes Open refuse the file.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_FALSE(NightLibrary::Open(libraryPath_, error));
  EXPECT_NE(error.find("newer version"), std::string::npos) << error;
}

TEST_F(NightLibraryTest, ConnectionsAddingAtOnceLoseNoNight) {
  // Each writer opens its own connection to the same library file.
  constexpr int kWriters = 4;
  constexpr int kNightsEach = 6;
  std::vector<std::filesystem::path> files;
  std::vector<NightSummary> read;
  // Seeds 1 to 24 make every file's content distinct; the id 1 + k % 100 is simply k + 1 for these
  // 24 files.
  for (int k = 0; k < kWriters * kNightsEach; ++k) {
    files.push_back(WriteNight("n" + std::to_string(k) + ".dat", static_cast<std::uint32_t>(k + 1),
                               1 + k % 100));
    read.push_back(Read(files.back()));
  }
  std::atomic<int> failures = 0;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      std::string error;
      auto library = NightLibrary::Open(libraryPath_, error);
      if (!library) {
        ++failures;
        return;
      }
      Patient patient;
      patient.name = "writer " + std::to_string(w);
      const auto id = library->AddPatient(patient);
      // Writer w takes files w, w+4, w+8 and so on, so the four writers share out all 24 files
      // without overlap; any add that is not kAdded counts as a failure.
      for (int k = w; k < kWriters * kNightsEach; k += kWriters) {
        if (!id || library->AddNight(To(*id), files[k], read[k]).result != AddResult::kAdded) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  NightLibrary library = OpenLibrary();
  // Reopening after every thread has joined shows that each night and each writer's patient was
  // kept.
  EXPECT_EQ(library.Nights().size(), static_cast<std::size_t>(kWriters * kNightsEach));
  EXPECT_EQ(library.Patients().size(), static_cast<std::size_t>(kWriters));
}

// The class follows the figure as printed to one decimal: a night shown as "15.0" is moderate.
TEST(NightSeverity, FollowsTheCutOffsOfTheOxygenDesaturationIndex) {
  const std::pair<double, std::string_view> cases[] = {
      {0, "normal"},      {4.9, "normal"},   {4.94, "normal"},    {4.96, "mild"},
      {5, "mild"},        {14.9, "mild"},    {14.96, "moderate"}, {15, "moderate"},
      {29.9, "moderate"}, {29.96, "severe"}, {30, "severe"},      {72.8, "severe"}};
  // Traced: 4.94 prints as 4.9 and stays normal, while 4.96 prints as 5.0 and is mild; the
  // cut-offs are 5, 15 and 30.
  for (const auto& [odi4, severity] : cases) EXPECT_EQ(OdiSeverity(odi4), severity) << odi4;
}

}  // namespace
}  // namespace nivarel
