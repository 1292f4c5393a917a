/*
 * Tests for SaveData and OpenSavedData. Saving writes the chosen path in the format picked by its
 * extension, then writes the patient slot and sets g_IdState[id - 1].bPatientStored. The fixture
 * loads demo recordings with a patient named "Ann Smith" and checks a slot by loading it into a
 * fresh store. The tests cover round trips, a store straight after start-up, unmatched or
 * cancelled paths, failures that keep the old file and write no slot, file modes under the umask,
 * symbolic links, long names and the table of save formats.
 */
#include "formats/save_data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "formats/file_formats.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/saved_data.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::TempDir;

class SaveDataTest : public ::testing::Test {
 protected:
  // Replaces the samples with `count` demo samples of that ID and sets the patient's ID and name;
  // other patient fields stay as they were.
  void LoadRecording(int id, int count) {
    store.ReplaceSamples(MakeDemoRecording(id, count));
    store.g_Patient.nId = id;
    SetFieldText(store.g_Patient.szName, "Ann Smith");
  }
  // The slot for an ID is at index id - 1. It counts as written when the name reads back as "Ann
  // Smith".
  bool SlotWritten(int id) {
    RecordingStore reader;
    patients.LoadPatientSlot(reader, id - 1);
    return FieldText(reader.g_Patient.szName) == "Ann Smith";
  }

  TempDir dir;
  PatientFile patients{dir / "pationtrec.dat"};
  RecordingStore store;
};

TEST_F(SaveDataTest, ProposedNameCarriesIdAndName) {
  LoadRecording(7, 1);
  EXPECT_EQ(ProposedSaveName(store), "ID 7  Name Ann Smith");
}

TEST_F(SaveDataTest, SaveAndOpenGiveBackTheRecordingTitleAndPatient) {
  LoadRecording(5, 1000);
  store.g_strReportTitle = "Sleep lab";
  EXPECT_TRUE(SaveData(store, dir / "rec.dat", patients).empty());
  EXPECT_TRUE(SlotWritten(5));
  EXPECT_EQ(store.g_IdState[4].bPatientStored, 1);

  RecordingStore opened;
  // Set to a nonzero page first, so that the check below shows opening resets the view to page 0.
  opened.g_nViewPage = 3;
  ASSERT_EQ(OpenSavedData(opened, dir / "rec.dat", patients), std::nullopt);
  EXPECT_EQ(opened.g_nSampleCount, 1000);
  EXPECT_TRUE(std::equal(store.g_Samples.begin(), store.g_Samples.begin() + 1000,
                         opened.g_Samples.begin()));
  EXPECT_EQ(opened.g_strReportTitle, "Sleep lab");
  EXPECT_EQ(opened.g_Patient, store.g_Patient);
  EXPECT_EQ(opened.g_nViewPage, 0);
}

TEST_F(SaveDataTest, SavingRightAfterStartUpWritesTheFileButNoSlot) {
  // A store straight after start-up has no valid ID, so SaveData reports kPatientIdInvalid, still
  // writes the file, and never creates the patient file.
  EXPECT_EQ(SaveData(store, dir / "empty.dat", patients),
            std::vector<Message>{MessageId::kPatientIdInvalid});
  EXPECT_FALSE(std::filesystem::exists(patients.path()));
  RecordingStore opened;
  ASSERT_EQ(OpenSavedData(opened, dir / "empty.dat", patients), std::nullopt);
  EXPECT_EQ(opened.g_nSampleCount, 0);
  // An empty saved file opens with no samples and the title "ReportTitle".
  EXPECT_EQ(opened.g_strReportTitle, "ReportTitle");
}

TEST_F(SaveDataTest, OtherExtensionsAndCancelWriteNoDataButStillTheSlot) {
  for (const std::optional<std::filesystem::path>& chosen :
       {std::optional<std::filesystem::path>(dir / "x.DAT"),
        std::optional<std::filesystem::path>(dir / "x.bin"),
        std::optional<std::filesystem::path>()}) {
    // A fresh store for each path, so the stored flag from the previous case cannot make the check
    // pass.
    RecordingStore fresh;
    store = std::move(fresh);
    LoadRecording(9, 10);
    // An upper-case .DAT, a .bin and a cancelled dialog write no file and return no message, yet
    // the slot is still written.
    EXPECT_TRUE(SaveData(store, chosen, patients).empty());
    EXPECT_EQ(store.g_IdState[8].bPatientStored, 1);
    EXPECT_TRUE(SlotWritten(9));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.bin"));
}

TEST_F(SaveDataTest, AFileThatCannotBeCreatedIsReportedAndWritesNoSlot) {
  LoadRecording(2, 10);
  // A missing folder is reported with its reason, and the stored flag for ID 2 stays 0 because no
  // slot is written.
  EXPECT_EQ(SaveData(store, dir / "no-folder" / "x.dat", patients),
            std::vector{Message(MessageId::kCantCreateFile, "the folder does not exist")});
  EXPECT_EQ(store.g_IdState[1].bPatientStored, 0);
}

TEST_F(SaveDataTest, AFailedSaveLeavesTheExistingFileWhole) {
  LoadRecording(2, 10);
  ASSERT_TRUE(SaveData(store, dir / "keep.dat", patients).empty());
  const auto before = ReadRegularFile(dir / "keep.dat", kMaxDatFileSize);
  LoadRecording(2, 1000);

  // With SIGXFSZ ignored, going over the 1000-byte size limit makes the write fail instead of
  // ending the process. The old limit is restored right after the save.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const auto messages = SaveData(store, dir / "keep.dat", patients);
  ::setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(messages, std::vector{Message(MessageId::kCantCreateFile,
                                          "the file is larger than this system allows")});
  // The 10-sample file is unchanged, and the folder holds only it and the patient file.
  EXPECT_EQ(ReadRegularFile(dir / "keep.dat", kMaxDatFileSize), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
      << "no temporary file is left behind";
}

TEST_F(SaveDataTest, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  LoadRecording(2, 10);
  // A umask of 077 gives a new file mode 0600 and a umask of 022 gives 0644. The test's own umask
  // is restored afterwards.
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

  // Replacing a file that was set to 0640 keeps 0640 instead of taking a mode from the umask.
  std::filesystem::permissions(dir / "shared.dat",
                               perms::owner_read | perms::owner_write | perms::group_read);
  ASSERT_TRUE(SaveData(store, dir / "shared.dat", patients).empty());
  EXPECT_EQ(mode(dir / "shared.dat"), perms::owner_read | perms::owner_write | perms::group_read);
}

// Saving to a link keeps the link and saves into the file it points to.
TEST_F(SaveDataTest, SavingToALinkSavesIntoTheLinkedFile) {
  LoadRecording(2, 10);
  std::filesystem::create_directory(dir / "archive");
  ASSERT_TRUE(SaveData(store, dir / "archive" / "night.dat", patients).empty());
  // The relative link target is resolved from the link's own folder, so the 20 samples must end up
  // in archive/night.dat while latest.dat stays a link.
  std::filesystem::create_symlink("archive/night.dat", dir / "latest.dat");
  LoadRecording(2, 20);
  ASSERT_TRUE(SaveData(store, dir / "latest.dat", patients).empty());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "latest.dat"));
  const auto saved = ReadDatFile(dir / "archive" / "night.dat");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->samples.size(), 20u);
}

TEST_F(SaveDataTest, ANameNearTheLengthLimitCanStillBeSaved) {
  LoadRecording(2, 10);
  // 251 characters plus ".dat" make 255, the usual limit for one name on common Linux file
  // systems.
  const std::string name = std::string(251, 'n') + ".dat";
  EXPECT_TRUE(SaveData(store, dir / name, patients).empty());
  EXPECT_TRUE(std::filesystem::exists(dir / name));
}

TEST(FileFormats, TheSaveDialogListsEveryFormatInItsOrder) {
  std::vector<std::string> captions;
  for (const FileFormat* format : SaveFormats()) {
    captions.emplace_back(format->caption);
    // Each caption is "(*.<ext>)", and FileFormatOf maps a path with that extension back to the
    // same format.
    EXPECT_EQ(format->caption, "(*." + std::string(format->extension) + ")");
    EXPECT_EQ(FileFormatOf("/tmp/name." + std::string(format->extension)), format);
  }
  EXPECT_EQ(captions,
            (std::vector<std::string>{"(*.dat)", "(*.txt)", "(*.xls)", "(*.xlsx)", "(*.edf)"}));
  // An upper-case extension and a name with no dot match no format.
  EXPECT_EQ(FileFormatOf("/tmp/name.XLS"), nullptr);
  EXPECT_EQ(FileFormatOf("/tmp/xls"), nullptr);
}

TEST_F(SaveDataTest, EveryFormatOfTheTableIsWrittenThenTheSlot) {
  const Settings settings(dir / "Nivarel.ini");
  for (const FileFormat* saved : SaveFormats()) {
    const FileFormat& format = *saved;
    SCOPED_TRACE(format.extension);
    RecordingStore fresh;
    store = std::move(fresh);
    LoadRecording(9, 120);
    const auto path = dir / ("out." + std::string(format.extension));
    // Every format writes more than 120 bytes for 120 samples, and then sets the flag for ID 9 at
    // index 8.
    EXPECT_TRUE(SaveData(store, path, patients, settings).empty());
    EXPECT_GT(std::filesystem::file_size(path), 120u);
    EXPECT_EQ(store.g_IdState[8].bPatientStored, 1);
  }
}

}  // namespace
}  // namespace nivarel
