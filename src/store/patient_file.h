#pragma once

#include <filesystem>

#include "store/recording_store.h"
#include "store/write_result.h"

namespace nivarel {

inline constexpr std::size_t kPatientFileFullSize = kIdCount * kPatientRecordSize;  // 36864

// The fixed-slot patient file: slot ID - 1 holds the 288-byte record of that ID.
class PatientFile {
 public:
  explicit PatientFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  enum class EnsureResult { kExisted, kCreated, kFailed };
  // Creates the folder and an empty file when the file cannot be opened.
  EnsureResult Ensure() const;

  // Reads slot `index` (ID - 1) over store.g_Patient; bytes the file does not have keep their
  // values. Then an nId of 0 becomes index + 1. Indexes outside 0..127 do nothing.
  void LoadPatientSlot(RecordingStore& store, int index) const;

  // Writes store.g_Patient into the slot of `id` and marks the ID as stored. Fails when the ID is
  // outside 1..128 or the file could not be written (nothing is marked then).
  WriteResult StorePatientSlot(RecordingStore& store, int id) const;

  // The lowest ID from 1 to 128 that nothing uses yet: no samples downloaded under it, not the
  // recording on display, and no patient saved in its slot (a slot the file lacks, or one
  // holding no more than its ID, is empty). 0 when every ID is in use.
  int FirstFreeId(const RecordingStore& store) const;

  // Writes a record into the slot of `id` without marking anything ("Delete Info").
  WriteResult WriteSlot(const PatientRecord& record, int id) const;

 private:
  std::filesystem::path path_;
};

// The user's data folder of the programs: $XDG_DATA_HOME/nivarel, else ~/.local/share/nivarel.
std::filesystem::path UserDataFolder();

// An installed program (under /usr) never writes beside itself.
bool IsInstalledProgramFolder(const std::filesystem::path& programFolder);

// Where the patient file lives: bldb/pationtrec.dat beside the program while that file can be
// written there; for an installed program, or one whose file is read-only or cannot be created,
// the same name in the user's data folder.
struct PatientFilePlaces {
  std::filesystem::path programFolder;
  std::filesystem::path userDataFolder;
};
// The running program's folder and the user's data folder.
PatientFilePlaces ProgramPatientFilePlaces();

enum class PatientFileSetUp {
  kExisted,  // a writable file was there
  kCreated,  // none was there; an empty one was created
  kCopied,   // the read-only file beside the program was copied to the user's data folder
  kFailed,   // none was there and none could be created
};

struct ChosenPatientFile {
  PatientFile file;
  PatientFileSetUp setUp;
  // A patient file was there, beside the program or in the user's data folder, that could not
  // be opened for reading (a file just created on a first start is nothing to report).
  bool foundUnreadable = false;
};

// At the viewer's start: chooses the file, creating it or copying the readable slots of a
// read-only one across (once: a file in the user's data folder is never overwritten).
ChosenPatientFile SetUpPatientFile(const PatientFilePlaces& places);

// The file the viewer uses, found without writing anything (the command-line tools).
PatientFile FindPatientFile(const PatientFilePlaces& places);

}  // namespace nivarel
