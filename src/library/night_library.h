#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/night_summary.h"
#include "library/sqlite_db.h"

namespace nivarel {

// The layout of the library file, kept in PRAGMA user_version. Version 1 had no edits hash and no
// file length or time; an older file is brought up to this version when it is opened.
inline constexpr int kLibrarySchemaVersion = 2;

// The library's place: library.sqlite in the user's data folder.
std::filesystem::path DefaultLibraryPath();

struct Patient {
  std::int64_t id = 0;
  std::string name;
  std::string dateOfBirth;
  std::string recordNumber;
  std::string note;
};

// How a night's recording stands beside what the library holds of it.
enum class NightState {
  kPresent,  // the file is where it was, with the same bytes
  kMoved,    // nothing is at its path any more
  kChanged,  // a file of other bytes is at its path
};
std::string_view NightStateText(NightState state);  // "", "moved", "changed"

struct LibraryNight {
  std::int64_t id = 0;
  std::int64_t patientId = 0;
  std::string path;
  std::string contentHash;
  std::uint64_t fileBytes = 0;
  std::int64_t fileTime = 0;  // nanoseconds of its last change when read
  std::string format;
  std::string start;
  std::string end;
  int samples = 0;
  std::string editsHash;
  std::vector<std::pair<std::string, double>> figures;  // every clinical figure, by name

  // The figure of that name; nullopt when the library holds none (read by an older version).
  std::optional<double> Figure(std::string_view name) const;
};

enum class AddResult {
  kAdded,
  kAlreadyThere,  // a night of the same bytes is in the library: nothing changed
  kReFound,       // the same bytes moved: the night now points at the new path
  kReRead,        // other bytes at a night's path: its figures were read again
  kFailed,
};

struct AddOutcome {
  AddResult result = AddResult::kFailed;
  std::int64_t nightId = 0;
  std::int64_t patientId = 0;
  std::string message;  // why it failed
};

// The index of patients and their nights in one SQLite file. The recordings and their edits stay
// the truth: every night can be read again from its file, and the whole library rebuilt. Every
// change is one transaction; other processes may write the same file at once (WAL journal, and a
// writer waits for another's transaction to end).
class NightLibrary {
 public:
  // Opens the library, creating it and its folder when missing, and brings an older layout up to
  // date. nullopt with a message for the user when the file cannot be used (damaged, not a
  // database, made by a newer version).
  static std::optional<NightLibrary> Open(const std::filesystem::path& path, std::string& error);

  std::optional<std::int64_t> AddPatient(const Patient& patient);
  std::vector<Patient> Patients() const;
  std::optional<Patient> FindPatient(std::int64_t id) const;
  std::optional<std::int64_t> PatientNamed(std::string_view name) const;

  // Whose a new night is, asked only when the night is new, inside the transaction that adds it
  // (it may add a patient); nullopt with a reason refuses the night.
  using PatientOfNight = std::function<std::optional<std::int64_t>(std::string& why)>;

  // Adds the night read from `file`, unless the library holds its bytes already; a night whose
  // file moved is re-found, one whose file changed or whose edits changed is read again.
  AddOutcome AddNight(const PatientOfNight& patientOf, const std::filesystem::path& file,
                      const NightSummary& night);

  // The nights of one patient, or of all, by start.
  std::vector<LibraryNight> Nights(std::optional<std::int64_t> patientId = std::nullopt) const;

  // The night whose recording is at `file`; nullopt when the library holds none there.
  std::optional<LibraryNight> NightAt(const std::filesystem::path& file) const;

  // The night of these bytes (a SHA-256 as NightSummary gives it); nullopt when there is none.
  std::optional<LibraryNight> NightWithContent(std::string_view contentHash) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  NightLibrary(SqliteDb db, std::filesystem::path path)
      : db_(std::move(db)), path_(std::move(path)) {}
  bool BringUpToDate(std::string& error);
  bool WriteFigures(std::int64_t nightId, const NightSummary& night);
  bool UpdateNight(std::int64_t nightId, const std::filesystem::path& file,
                   const NightSummary& night);

  SqliteDb db_;
  std::filesystem::path path_;
};

// Checks the night's file: gone, other bytes, or as read.
NightState StateOf(const LibraryNight& night);

// Sets a library file aside (as NAME.old with its journal files, or NAME.old.2, NAME.old.3 ...
// when an earlier one is there, which is kept) so a new one can be built from the recordings.
// False when it could not be moved.
bool SetLibraryAside(const std::filesystem::path& path);

}  // namespace nivarel
