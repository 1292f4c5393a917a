#include "store/patient_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "store/file_io.h"

namespace nivarel {
namespace {

std::size_t ReadAt(int fd, std::uint8_t* out, std::size_t size, off_t offset) {
  std::size_t total = 0;
  while (total < size) {
    const ssize_t got = ::pread(fd, out + total, size - total, offset + total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

// A slot Delete Info wrote, or one never written, holds nothing but its ID.
bool HoldsNoPatient(std::span<const std::uint8_t> file, int id) {
  const auto offset = static_cast<std::size_t>(id - 1) * kPatientRecordSize;
  if (file.size() < offset + kPatientRecordSize) return true;
  PatientBytes bytes{};
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
  const PatientRecord record = DecodePatient(bytes);
  PatientRecord blank;
  blank.nId = record.nId;
  return record == blank;
}

off_t SlotOffset(int id) {
  return static_cast<off_t>(id - 1) * kPatientRecordSize;
}

// The patient file, opened and locked against other writers of slots; `created` tells whether
// it was missing. A writer that waited for the lock may find the path naming a newer file that
// replaced the one it locked: then it locks that one.
ScopedFd LockForSlotWrite(const std::filesystem::path& path, bool& created) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    ScopedFd existing = OpenRegularFile(path);
    created = !existing.ok() && errno == ENOENT;
    ScopedFd file =
        created ? OpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL) : std::move(existing);
    if (!file.ok()) {
      if (created && errno == EEXIST) continue;
      return ScopedFd(-1);
    }
    while (::flock(file.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return ScopedFd(-1);
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(file.get(), &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      return file;
    }
  }
  return ScopedFd(-1);
}

std::filesystem::path PatientFileIn(const std::filesystem::path& folder) {
  return folder / "bldb" / "pationtrec.dat";
}

// A slot is written into a copy that replaces the file, which needs the folder's permission too.
bool CanWrite(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  return OpenRegularFile(path, O_RDWR).ok() &&
         ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool IsUnreadable(const std::filesystem::path& path) {
  return Exists(path) && !OpenRegularFile(path).ok();
}

// The file beside the program when it can be written there (created when missing).
std::optional<ChosenPatientFile> BesideProgram(const std::filesystem::path& programFolder) {
  if (IsInstalledProgramFolder(programFolder)) return std::nullopt;
  const PatientFile beside(PatientFileIn(programFolder));
  if (CanWrite(beside.path())) return ChosenPatientFile{beside, PatientFileSetUp::kExisted};
  if (!Exists(beside.path()) && beside.Ensure() == PatientFile::EnsureResult::kCreated) {
    return ChosenPatientFile{beside, PatientFileSetUp::kCreated};
  }
  return std::nullopt;
}

ChosenPatientFile ChoosePatientFile(const PatientFilePlaces& places) {
  if (auto beside = BesideProgram(places.programFolder)) return *beside;
  const PatientFile inUserData(PatientFileIn(places.userDataFolder));
  if (Exists(inUserData.path())) return {inUserData, PatientFileSetUp::kExisted};
  if (const auto slots =
          ReadRegularFile(PatientFileIn(places.programFolder), kPatientFileFullSize)) {
    std::error_code error;
    std::filesystem::create_directories(inUserData.path().parent_path(), error);
    if (WriteFileReplacing(inUserData.path(), *slots)) {
      return {inUserData, PatientFileSetUp::kCopied};
    }
  }
  const bool created = inUserData.Ensure() == PatientFile::EnsureResult::kCreated;
  return {inUserData, created ? PatientFileSetUp::kCreated : PatientFileSetUp::kFailed};
}

}  // namespace

std::filesystem::path UserDataFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return std::filesystem::path(dataHome) / "nivarel";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / ".local" / "share" / "nivarel";
}

bool IsInstalledProgramFolder(const std::filesystem::path& programFolder) {
  const auto usr = std::filesystem::path("/usr");
  const auto folder = programFolder.lexically_normal();
  return std::mismatch(usr.begin(), usr.end(), folder.begin(), folder.end()).first == usr.end();
}

PatientFilePlaces ProgramPatientFilePlaces() {
  return {ProgramFolder(), UserDataFolder()};
}

ChosenPatientFile SetUpPatientFile(const PatientFilePlaces& places) {
  ChosenPatientFile chosen = ChoosePatientFile(places);
  chosen.foundUnreadable = IsUnreadable(PatientFileIn(places.programFolder)) ||
                           IsUnreadable(PatientFileIn(places.userDataFolder));
  return chosen;
}

PatientFile FindPatientFile(const PatientFilePlaces& places) {
  const auto beside = PatientFileIn(places.programFolder);
  const auto inUserData = PatientFileIn(places.userDataFolder);
  if (!IsInstalledProgramFolder(places.programFolder) && CanWrite(beside))
    return PatientFile(beside);
  if (Exists(inUserData) || IsInstalledProgramFolder(places.programFolder)) {
    return PatientFile(inUserData);
  }
  return PatientFile(beside);
}

PatientFile::EnsureResult PatientFile::Ensure() const {
  if (OpenRegularFile(path_).ok()) return EnsureResult::kExisted;
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  return OpenRegularFile(path_, O_RDWR | O_CREAT).ok() ? EnsureResult::kCreated
                                                       : EnsureResult::kFailed;
}

void PatientFile::LoadPatientSlot(RecordingStore& store, int index) const {
  if (index < 0 || index >= kIdCount) return;
  if (const ScopedFd file = OpenRegularFile(path_); file.ok()) {
    PatientBytes bytes = EncodePatient(store.g_Patient);
    ReadAt(file.get(), bytes.data(), bytes.size(), SlotOffset(index + 1));
    store.g_Patient = DecodePatient(bytes);
  }
  if (store.g_Patient.nId == 0) store.g_Patient.nId = index + 1;
}

// The slot is written into a copy of the whole file that then replaces it, so that a failed write
// (a full disk) leaves the file as it was. An existing file grows only up to the slot written; a
// new file gets all 128 slots at once.
WriteResult PatientFile::WriteSlot(const PatientRecord& record, int id) const {
  if (!IsTableId(id)) return WriteResult::Failure(EINVAL);
  bool created = false;
  const ScopedFd locked = LockForSlotWrite(path_, created);
  if (!locked.ok()) return WriteResult::Failure(errno);
  std::vector<std::uint8_t> slots(kPatientFileFullSize);
  if (!created) {
    slots.resize(ReadAt(locked.get(), slots.data(), slots.size(), 0));
    if (slots.size() < static_cast<std::size_t>(SlotOffset(id)) + kPatientRecordSize) {
      slots.resize(static_cast<std::size_t>(SlotOffset(id)) + kPatientRecordSize);
    }
  }
  const PatientBytes bytes = EncodePatient(record);
  std::copy(bytes.begin(), bytes.end(), slots.begin() + SlotOffset(id));
  const WriteResult written = WriteFileReplacing(path_, slots);
  if (!written && created) ::unlink(path_.c_str());  // was missing, is missing again
  return written;
}

int PatientFile::FirstFreeId(const RecordingStore& store) const {
  // The slots the file has; a missing or unreadable file has none.
  std::vector<std::uint8_t> file(kPatientFileFullSize);
  const ScopedFd fd = OpenRegularFile(path_);
  file.resize(fd.ok() ? ReadAt(fd.get(), file.data(), file.size(), 0) : 0);
  const int shown = store.g_nSampleCount > 0 ? store.g_Samples.front().byId : 0;
  for (int id = 1; id <= kIdCount; ++id) {
    if (store.g_nIdSampleCount[id - 1] == 0 && store.g_IdState[id - 1].bPatientStored == 0 &&
        id != shown && HoldsNoPatient(file, id)) {
      return id;
    }
  }
  return 0;
}

WriteResult PatientFile::StorePatientSlot(RecordingStore& store, int id) const {
  const WriteResult written = WriteSlot(store.g_Patient, id);
  if (written) store.g_IdState[id - 1].bPatientStored = 1;
  return written;
}

}  // namespace nivarel
