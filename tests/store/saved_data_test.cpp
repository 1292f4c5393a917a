#include "store/saved_data.h"

#include <gtest/gtest.h>

#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/id_total_line.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::TempDir;

class SavedDataTest : public ::testing::Test {
 protected:
  void LoadRecording(int id, int count) {
    store.ReplaceSamples(MakeDemoRecording(id, count));
    store.g_Patient.nId = id;
    SetFieldText(store.g_Patient.szName, "Ann Smith");
  }

  TempDir dir;
  PatientFile patients{dir / "pationtrec.dat"};
  RecordingStore store;
};

// A write that fails half-way (here: the file size limit) must not destroy what was there.
TEST_F(SavedDataTest, AFileThatCannotBeReadLeavesTheRecordingOnDisplay) {
  LoadRecording(3, 20);
  store.g_strReportTitle = "Before";
  const auto good = EncodeDatFile(4, MakeDemoRecording(4, 30), "After");
  auto negative = good;
  negative[4] = 0x80;
  auto huge = good;
  huge[1] = 0xC0, huge[2] = 0x27, huge[3] = 0x09, huge[4] = 0;  // 600 000 samples announced
  const std::vector<std::vector<std::uint8_t>> bad{
      std::vector<std::uint8_t>(good.begin(), good.end() - 1), negative, huge, {}};
  const auto samplesBefore = store.g_Samples;
  const auto patientBefore = store.g_Patient;
  for (std::size_t i = 0; i < bad.size(); ++i) {
    ASSERT_TRUE(WriteFileReplacing(dir / "bad.dat", bad[i]));
    EXPECT_EQ(OpenSavedData(store, dir / "bad.dat", patients), MessageId::kCantOpenFile) << i;
  }
  EXPECT_EQ(OpenSavedData(store, dir / "missing.dat", patients), MessageId::kCantOpenFile);
  EXPECT_EQ(store.g_nSampleCount, 20);
  EXPECT_EQ(store.g_Samples, samplesBefore);
  EXPECT_EQ(store.g_Patient, patientBefore);
  EXPECT_EQ(store.g_strReportTitle, "Before");
}

// The patient of the recording on display must not follow into a recording whose slot is empty,
// whether the file stops before that slot, holds zeros there or is missing.
TEST_F(SavedDataTest, OpeningAFileNeverKeepsTheLastRecordingsPatient) {
  PatientRecord stored;
  stored.nId = 2;
  SetFieldText(stored.szName, "Two Stored");
  ASSERT_TRUE(patients.WriteSlot(stored, 2));
  ASSERT_TRUE(
      WriteFileReplacing(dir / "id100.dat", EncodeDatFile(100, MakeDemoRecording(100, 5), "T")));
  ASSERT_TRUE(WriteFileReplacing(dir / "id1.dat", EncodeDatFile(1, MakeDemoRecording(1, 5), "T")));
  const PatientFile missing(dir / "none" / "pationtrec.dat");
  const struct {
    const char* file;
    const PatientFile* patientFile;
    int id;
  } cases[] = {{"id100.dat", &patients, 100}, {"id1.dat", &patients, 1}, {"id1.dat", &missing, 1}};
  for (const auto& c : cases) {
    LoadRecording(3, 20);
    SetFieldText(store.g_Patient.szName, "Seven Patient");
    store.g_Patient.nAge = 61;
    ASSERT_EQ(OpenSavedData(store, dir / c.file, *c.patientFile), std::nullopt);
    PatientRecord onlyId;
    onlyId.nId = c.id;
    EXPECT_EQ(store.g_Patient, onlyId) << c.file;
  }
}

TEST_F(SavedDataTest, OtherIdListShowsEachDownloadedIdInOrder) {
  for (int i = 0; i < 12345; ++i) store.AppendIdSample(SampleRecord{.byId = 7});
  for (int i = 0; i < 3; ++i) store.AppendIdSample(SampleRecord{.byId = 127});
  for (int i = 0; i < 2; ++i) store.AppendIdSample(SampleRecord{.byId = 2});
  const std::vector<std::string> expected{
      "ID   2     total          2 Groups",
      "ID   7     total      12345 Groups",
      "ID 127     total          3 Groups",
  };
  EXPECT_EQ(OtherIdLines(store, StringTable::BuiltIn()), expected);
  EXPECT_EQ(IdOfIdTotalLine(expected[0]), 2);
  EXPECT_EQ(IdOfIdTotalLine(expected[1]), 7);
  EXPECT_EQ(IdOfIdTotalLine(expected[2]), 127);
  EXPECT_EQ(IdOfIdTotalLine("no id"), 0);
  EXPECT_EQ(IdOfIdTotalLine(""), 0);

  // The two words follow the strings file; the ID is still read back.
  const StringTable german = StringTable::Parse("146=gesamt\n147=Gruppen\n");
  const std::vector<std::string> lines = OtherIdLines(store, german);
  EXPECT_EQ(lines.at(1), "ID   7     gesamt      12345 Gruppen");
  EXPECT_EQ(IdOfIdTotalLine(lines.at(2)), 127);
}

TEST_F(SavedDataTest, ChoosingAnotherIdLoadsItsPatientOnlyWhenStoredThisRun) {
  for (int id : {4, 6}) {
    for (int i = 0; i < 5; ++i)
      store.AppendIdSample(SampleRecord{.byId = static_cast<std::uint8_t>(id)});
    PatientRecord record;
    record.nId = id;
    SetFieldText(record.szName, "Ann Smith");
    ASSERT_TRUE(patients.WriteSlot(record, id));
  }
  store.g_IdState[3].bPatientStored = 1;
  store.g_nViewPage = 2;
  SetFieldText(store.g_Patient.szName, "Previous");

  ChooseOtherId(store, 4, patients);
  EXPECT_EQ(store.g_nSampleCount, 5);
  EXPECT_EQ(store.g_Patient.nId, 4);
  EXPECT_EQ(FieldText(store.g_Patient.szName), "Ann Smith");
  EXPECT_EQ(store.g_nViewPage, 0);

  ChooseOtherId(store, 6, patients);
  EXPECT_EQ(store.g_Patient.nId, 6);
  EXPECT_EQ(FieldText(store.g_Patient.szName), "");
}

}  // namespace
}  // namespace nivarel
