#include "store/patient_file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <fstream>

#include "store/file_io.h"
#include "support/file_text.h"
#include "support/full_disk.h"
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

// On a full disk a slot is not half written: the file keeps every byte (or stays missing), no
// temporary file is left and the ID is not marked as stored.
TEST(PatientFile, OnAFullDiskTheFileStaysAsItWas) {
  struct Case {
    const char* name;
    std::optional<std::size_t> slots;  // how many slots the file holds; nullopt: no file
  };
  for (const Case& c :
       {Case{"full", 128}, Case{"short", 2}, Case{"empty", 0}, Case{"missing", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    testing::FullDisk disk;
    const PatientFile file(disk / "p.dat");
    RecordingStore store;
    if (c.slots) {
      WriteBytes(file.path(), {});
      for (int id = 1; id <= static_cast<int>(*c.slots); ++id) {
        ASSERT_TRUE(file.WriteSlot(Named(id, "Kept"), id));
      }
    }
    const std::string before = testing::FileText(file.path());
    ASSERT_TRUE(disk.Fill());
    store.g_Patient = Named(2, "A much longer name, with comments that were lost");
    EXPECT_EQ(file.StorePatientSlot(store, 2).reason(), disk.fullReason());
    disk.Free();
    EXPECT_EQ(store.g_IdState[1].bPatientStored, 0);
    EXPECT_EQ(std::filesystem::exists(file.path()), c.slots.has_value());
    EXPECT_TRUE(testing::FileText(file.path()) == before);
    EXPECT_EQ(disk.Names(),
              c.slots ? std::vector<std::string>{"p.dat"} : std::vector<std::string>{});
  }
}

// Two programs saving patients at once: each slot is written into a copy of the whole file, and
// a lock keeps either from replacing the file with a copy that lacks the other's slots.
TEST(PatientFile, TwoWritersAtOnceKeepEverySlot) {
  TempDir dir;
  const PatientFile file(dir / "p.dat");
  std::vector<pid_t> writers;
  for (int first : {1, 2}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int id = first; id <= kIdCount; id += 2)
        ok = file.WriteSlot(Named(id, "Both"), id) && ok;
      ::_exit(ok ? 0 : 1);
    }
    writers.push_back(child);
  }
  for (const pid_t child : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int id = 1; id <= kIdCount; ++id) {
    RecordingStore store;
    file.LoadPatientSlot(store, id - 1);
    EXPECT_EQ(FieldText(store.g_Patient.szName), "Both") << id;
  }
}

TEST(PatientFile, EnsureCreatesTheFolderAndAnEmptyFileOnce) {
  TempDir dir;
  const PatientFile file(dir / "bldb" / "pationtrec.dat");
  EXPECT_EQ(file.Ensure(), PatientFile::EnsureResult::kCreated);
  EXPECT_EQ(std::filesystem::file_size(file.path()), 0u);
  EXPECT_EQ(file.Ensure(), PatientFile::EnsureResult::kExisted);
}

TEST(PatientFile, TheProgramsPlacesAreItsFolderAndTheUsersDataFolder) {
  const PatientFilePlaces places = ProgramPatientFilePlaces();
  EXPECT_EQ(places.programFolder, ProgramFolder());
  EXPECT_EQ(places.userDataFolder, UserDataFolder());
}

TEST(PatientFile, UserDataFolderFollowsXdgDataHome) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string before = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(UserDataFolder(), "/data/home/nivarel");
  ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(UserDataFolder(), std::filesystem::path(home) / ".local/share/nivarel");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserDataFolder(), std::filesystem::path(home) / ".local/share/nivarel");
  if (saved) ::setenv("XDG_DATA_HOME", before.c_str(), 1);
}

TEST(PatientFile, InstalledProgramFolders) {
  const std::pair<const char*, bool> cases[] = {
      {"/usr/bin", true},          {"/usr/local/bin", true}, {"/usr", true},
      {"/usr/bin/../lib", true},   {"/usrlocal/bin", false}, {"/home/ann/build/bin", false},
      {"/usr/../home/ann", false}, {"/opt/nivarel", false},
  };
  for (const auto& [folder, installed] : cases) {
    EXPECT_EQ(IsInstalledProgramFolder(folder), installed) << folder;
  }
}

class PatientFileChoice : public ::testing::Test {
 protected:
  TempDir dir;
  PatientFilePlaces places{dir / "program", dir / "user"};
  std::filesystem::path beside = dir / "program" / "bldb" / "pationtrec.dat";
  std::filesystem::path inUserData = dir / "user" / "bldb" / "pationtrec.dat";
};

TEST_F(PatientFileChoice, AWritableFileBesideTheProgramIsUsedAndAMissingOneCreatedThere) {
  std::filesystem::create_directories(places.programFolder);
  const ChosenPatientFile created = SetUpPatientFile(places);
  EXPECT_EQ(created.file.path(), beside);
  EXPECT_EQ(created.setUp, PatientFileSetUp::kCreated);
  const ChosenPatientFile existing = SetUpPatientFile(places);
  EXPECT_EQ(existing.file.path(), beside);
  EXPECT_EQ(existing.setUp, PatientFileSetUp::kExisted);
  EXPECT_EQ(FindPatientFile(places).path(), beside);
  EXPECT_FALSE(std::filesystem::exists(inUserData));
}

TEST_F(PatientFileChoice, AProgramFolderThatCannotHoldTheFileUsesTheUsersDataFolder) {
  WriteBytes(dir / "program", {1});  // a plain file where the folder should be
  EXPECT_EQ(FindPatientFile(places).path(), beside) << "nothing written yet";
  const ChosenPatientFile chosen = SetUpPatientFile(places);
  EXPECT_EQ(chosen.file.path(), inUserData);
  EXPECT_EQ(chosen.setUp, PatientFileSetUp::kCreated);
  EXPECT_EQ(FindPatientFile(places).path(), inUserData);
}

// Runs `body` in a child process that cannot write a file it does not own, even when the tests
// run as root: root's child first enters a user namespace of its own, where it is nobody.
int ExitStatusAsUnprivilegedUser(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && ::unshare(CLONE_NEWUSER) != 0) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Saves must not fail on a patient file that can be read but not written (installed read-only,
// another user's): the user's data folder takes over, with the readable slots copied once.
TEST_F(PatientFileChoice, AReadOnlyFileBesideTheProgramIsCopiedOnceToTheUsersDataFolder) {
  std::filesystem::create_directories(beside.parent_path());
  const PatientFile readOnly(beside);
  ASSERT_TRUE(readOnly.WriteSlot(Named(3, "Three"), 3));
  const auto original = ReadRegularFile(beside, kPatientFileFullSize).value();
  std::filesystem::permissions(beside, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::create_directories(places.userDataFolder);
  std::filesystem::permissions(places.userDataFolder, std::filesystem::perms::all);

  const int status = ExitStatusAsUnprivilegedUser([&] {
    const ChosenPatientFile first = SetUpPatientFile(places);
    if (first.file.path() != inUserData) return 1;
    if (first.setUp != PatientFileSetUp::kCopied) return 2;
    if (ReadRegularFile(inUserData, kPatientFileFullSize) != original) return 3;
    RecordingStore store;
    store.g_Patient = Named(4, "Four");
    if (!first.file.StorePatientSlot(store, 4)) return 4;
    const ChosenPatientFile again = SetUpPatientFile(places);
    if (again.file.path() != inUserData || again.setUp != PatientFileSetUp::kExisted) return 5;
    RecordingStore reader;
    again.file.LoadPatientSlot(reader, 3);
    if (reader.g_Patient != Named(4, "Four")) return 6;  // the copy was not made again
    again.file.LoadPatientSlot(reader, 2);
    if (reader.g_Patient != Named(3, "Three")) return 7;
    if (FindPatientFile(places).path() != inUserData) return 8;
    return 0;
  });
  if (status == 125) GTEST_SKIP() << "no user namespace to drop root's rights in";
  EXPECT_EQ(status, 0) << "1 path, 2 not copied, 3 copy differs, 4 store failed, 5 not kept, "
                          "6 copied again, 7 slots lost, 8 tools read another file";
  EXPECT_EQ(ReadRegularFile(beside, kPatientFileFullSize), original)
      << "the read-only file is left as it was";
}

// An installed program never creates files under /usr, even when run by someone who could.
TEST_F(PatientFileChoice, AnInstalledProgramKeepsItsPatientFileInTheUsersDataFolder) {
  const PatientFilePlaces installed{"/usr/bin", places.userDataFolder};
  EXPECT_EQ(FindPatientFile(installed).path(), inUserData);
  std::filesystem::create_directories(places.userDataFolder);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(places.userDataFolder, std::filesystem::perms::all);
  const int status = ExitStatusAsUnprivilegedUser([&] {
    const ChosenPatientFile chosen = SetUpPatientFile(installed);
    return chosen.file.path() == inUserData && chosen.setUp == PatientFileSetUp::kCreated ? 0 : 1;
  });
  if (status == 125) GTEST_SKIP() << "no user namespace to drop root's rights in";
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace nivarel
