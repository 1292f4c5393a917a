#include "store/patient_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "store/file_io.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::TempDir;

PatientRecord Named(int id, const char* name) {
  PatientRecord p;
  p.nId = id;
  SetFieldText(p.szName, name);
  p.nAge = 40;
  return p;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST(PatientFile, StoringIntoAnExistingEmptyFileGrowsItOnlyToTheSlot) {
  TempDir dir;
  WriteBytes(dir / "p.dat", {});
  const PatientFile file(dir / "p.dat");
  RecordingStore store;
  store.g_Patient = Named(6, "Six");
  ASSERT_TRUE(file.StorePatientSlot(store, 6));
  const auto bytes = ReadRegularFile(file.path(), kPatientFileFullSize).value();
  ASSERT_EQ(bytes.size(), 1728u);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 1440, [](auto b) { return b == 0; }));
  EXPECT_EQ(bytes[1440], 6);
  EXPECT_EQ(store.g_IdState[5].bPatientStored, 1);
}

TEST(PatientFile, StoringIntoAMissingFileCreatesAllSlots) {
  TempDir dir;
  const PatientFile file(dir / "p.dat");
  RecordingStore store;
  store.g_Patient = Named(2, "Two");
  ASSERT_TRUE(file.StorePatientSlot(store, 2));
  EXPECT_EQ(std::filesystem::file_size(file.path()), 36864u);

  RecordingStore reader;
  file.LoadPatientSlot(reader, 1);
  EXPECT_EQ(reader.g_Patient, Named(2, "Two"));
}

TEST(PatientFile, LoadingKeepsWhatTheFileDoesNotHave) {
  TempDir dir;
  const PatientFile file(dir / "p.dat");
  RecordingStore store;
  store.g_Patient = Named(1, "One");
  ASSERT_TRUE(file.WriteSlot(store.g_Patient, 1));
  std::filesystem::resize_file(file.path(), 288 + 10);  // slot 2 holds only its first 10 bytes

  struct Case {
    int index;
    int nIdBefore;
    int nIdAfter;
    const char* nameAfter;
    int ageAfter;
  };
  for (const Case c : {Case{1, 0, 2, "", 77},       // short slot: its first 10 bytes are zeros
                       Case{5, 0, 6, "Kept", 77},   // beyond the end: only nId filled in
                       Case{5, 9, 9, "Kept", 77},   // beyond the end with an nId: unchanged
                       Case{0, 0, 1, "One", 40},    // a whole slot
                       Case{-1, 0, 0, "Kept", 77},  // outside 0..127: nothing happens
                       Case{128, 0, 0, "Kept", 77}}) {
    RecordingStore reader;
    reader.g_Patient = Named(c.nIdBefore, "Kept");
    reader.g_Patient.nAge = 77;
    file.LoadPatientSlot(reader, c.index);
    EXPECT_EQ(reader.g_Patient.nId, c.nIdAfter) << c.index;
    EXPECT_EQ(FieldText(reader.g_Patient.szName), c.nameAfter) << c.index;
    EXPECT_EQ(reader.g_Patient.nAge, c.ageAfter) << c.index;
  }
}

TEST(PatientFile, LoadingFromAMissingFileOnlyFillsInTheId) {
  TempDir dir;
  RecordingStore store;
  store.g_Patient = Named(0, "Kept");
  PatientFile(dir / "none.dat").LoadPatientSlot(store, 6);
  EXPECT_EQ(store.g_Patient.nId, 7);
  EXPECT_EQ(FieldText(store.g_Patient.szName), "Kept");
}

TEST(PatientFile, DeleteInfoWritesTheSlotWithoutMarkingIt) {
  TempDir dir;
  const PatientFile file(dir / "p.dat");
  PatientRecord cleared;
  cleared.nId = 4;
  ASSERT_TRUE(file.WriteSlot(Named(4, "Gone"), 4));
  ASSERT_TRUE(file.WriteSlot(cleared, 4));
  RecordingStore store;
  file.LoadPatientSlot(store, 3);
  EXPECT_EQ(store.g_Patient, cleared);
  EXPECT_EQ(store.g_IdState[3].bPatientStored, 0);
}

TEST(PatientFile, AFileThatCannotBeWrittenIsReportedAndNothingIsMarked) {
  TempDir dir;
  const PatientFile file(dir / "missing-folder" / "p.dat");
  RecordingStore store;
  store.g_Patient = Named(3, "Three");
  EXPECT_FALSE(file.StorePatientSlot(store, 3));
  EXPECT_EQ(store.g_IdState[2].bPatientStored, 0);
  EXPECT_FALSE(file.StorePatientSlot(store, 0));
  EXPECT_FALSE(file.StorePatientSlot(store, 129));
}

TEST(PatientFile, EnsureCreatesTheFolderAndAnEmptyFileOnce) {
  TempDir dir;
  const PatientFile file(dir / "bldb" / "pationtrec.dat");
  EXPECT_EQ(file.Ensure(), PatientFile::EnsureResult::kCreated);
  EXPECT_EQ(std::filesystem::file_size(file.path()), 0u);
  EXPECT_EQ(file.Ensure(), PatientFile::EnsureResult::kExisted);
}

TEST(PatientFile, BesideProgramIsInTheProgramsBldbFolder) {
  const auto path = PatientFile::BesideProgram().path();
  EXPECT_EQ(path.filename(), "pationtrec.dat");
  EXPECT_EQ(path.parent_path().filename(), "bldb");
  EXPECT_EQ(path.parent_path().parent_path(), ProgramFolder());
}

}  // namespace
}  // namespace nivarel
