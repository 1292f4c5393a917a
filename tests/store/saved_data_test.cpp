#include "store/saved_data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"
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
  bool SlotWritten(int id) {
    RecordingStore reader;
    patients.LoadPatientSlot(reader, id - 1);
    return FieldText(reader.g_Patient.szName) == "Ann Smith";
  }

  TempDir dir;
  PatientFile patients{dir / "pationtrec.dat"};
  RecordingStore store;
};

TEST_F(SavedDataTest, ProposedNameCarriesIdAndName) {
  LoadRecording(7, 1);
  EXPECT_EQ(ProposedSaveName(store), "ID 7  Name Ann Smith");
}

TEST_F(SavedDataTest, SaveAndOpenGiveBackTheRecordingTitleAndPatient) {
  LoadRecording(5, 1000);
  store.g_strReportTitle = "Sleep lab";
  EXPECT_TRUE(SaveData(store, dir / "rec.dat", patients).empty());
  EXPECT_TRUE(SlotWritten(5));
  EXPECT_EQ(store.g_IdState[4].bPatientStored, 1);

  RecordingStore opened;
  opened.g_nViewPage = 3;
  ASSERT_EQ(OpenSavedData(opened, dir / "rec.dat", patients), std::nullopt);
  EXPECT_EQ(opened.g_nSampleCount, 1000);
  EXPECT_TRUE(std::equal(store.g_Samples.begin(), store.g_Samples.begin() + 1000,
                         opened.g_Samples.begin()));
  EXPECT_EQ(opened.g_strReportTitle, "Sleep lab");
  EXPECT_EQ(opened.g_Patient, store.g_Patient);
  EXPECT_EQ(opened.g_nViewPage, 0);
}

TEST_F(SavedDataTest, SavingRightAfterStartUpWritesTheFileButNoSlot) {
  EXPECT_EQ(SaveData(store, dir / "empty.dat", patients),
            std::vector{MessageId::kPatientIdInvalid});
  EXPECT_FALSE(std::filesystem::exists(patients.path()));
  RecordingStore opened;
  ASSERT_EQ(OpenSavedData(opened, dir / "empty.dat", patients), std::nullopt);
  EXPECT_EQ(opened.g_nSampleCount, 0);
  EXPECT_EQ(opened.g_strReportTitle, "ReportTitle");
}

TEST_F(SavedDataTest, OtherExtensionsAndCancelWriteNoDataButStillTheSlot) {
  for (const std::optional<std::filesystem::path>& chosen :
       {std::optional<std::filesystem::path>(dir / "x.DAT"),
        std::optional<std::filesystem::path>(dir / "x.bin"),
        std::optional<std::filesystem::path>()}) {
    RecordingStore fresh;
    store = std::move(fresh);
    LoadRecording(9, 10);
    EXPECT_TRUE(SaveData(store, chosen, patients).empty());
    EXPECT_EQ(store.g_IdState[8].bPatientStored, 1);
    EXPECT_TRUE(SlotWritten(9));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.bin"));
}

TEST_F(SavedDataTest, AFileThatCannotBeCreatedIsReportedAndWritesNoSlot) {
  LoadRecording(2, 10);
  EXPECT_EQ(SaveData(store, dir / "no-folder" / "x.dat", patients),
            std::vector{MessageId::kCantCreateFile});
  EXPECT_EQ(store.g_IdState[1].bPatientStored, 0);
}

// A write that fails half-way (here: the file size limit) must not destroy what was there.
TEST_F(SavedDataTest, AFailedSaveLeavesTheExistingFileWhole) {
  LoadRecording(2, 10);
  ASSERT_TRUE(SaveData(store, dir / "keep.dat", patients).empty());
  const auto before = ReadWholeFile(dir / "keep.dat");
  LoadRecording(2, 1000);

  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const auto messages = SaveData(store, dir / "keep.dat", patients);
  ::setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(messages, std::vector{MessageId::kCantCreateFile});
  EXPECT_EQ(ReadWholeFile(dir / "keep.dat"), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
      << "no temporary file is left behind";
}

TEST_F(SavedDataTest, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  LoadRecording(2, 10);
  const mode_t saved = ::umask(077);
  const bool written = SaveData(store, dir / "private.dat", patients).empty();
  ::umask(022);
  const bool shared = SaveData(store, dir / "shared.dat", patients).empty();
  ::umask(saved);
  ASSERT_TRUE(written && shared);
  const auto mode = [](const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
  };
  using std::filesystem::perms;
  EXPECT_EQ(mode(dir / "private.dat"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(mode(dir / "shared.dat"),
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);

  std::filesystem::permissions(dir / "shared.dat",
                               perms::owner_read | perms::owner_write | perms::group_read);
  ASSERT_TRUE(SaveData(store, dir / "shared.dat", patients).empty());
  EXPECT_EQ(mode(dir / "shared.dat"), perms::owner_read | perms::owner_write | perms::group_read);
}

TEST_F(SavedDataTest, ANameNearTheLengthLimitCanStillBeSaved) {
  LoadRecording(2, 10);
  const std::string name = std::string(251, 'n') + ".dat";
  EXPECT_TRUE(SaveData(store, dir / name, patients).empty());
  EXPECT_TRUE(std::filesystem::exists(dir / name));
}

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

TEST_F(SavedDataTest, OtherIdListShowsEachDownloadedIdInOrder) {
  for (int i = 0; i < 12345; ++i) store.AppendIdSample(SampleRecord{.byId = 7});
  for (int i = 0; i < 3; ++i) store.AppendIdSample(SampleRecord{.byId = 127});
  for (int i = 0; i < 2; ++i) store.AppendIdSample(SampleRecord{.byId = 2});
  const std::vector<std::string> expected{
      "ID   2     total          2 Groups",
      "ID   7     total      12345 Groups",
      "ID 127     total          3 Groups",
  };
  EXPECT_EQ(OtherIdLines(store), expected);
  EXPECT_EQ(IdFromOtherIdLine(expected[0]), 2);
  EXPECT_EQ(IdFromOtherIdLine(expected[1]), 7);
  EXPECT_EQ(IdFromOtherIdLine(expected[2]), 127);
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
