#include "library/night_library.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_map>

#include "analysis/clinical_fields.h"
#include "store/patient_file.h"
#include "store/sha256.h"

namespace nivarel {
namespace {

constexpr int kBusyMilliseconds = 10000;

// Version 1: patients and nights, every figure a row of its own.
constexpr std::string_view kSchemaVersion1 = R"(
CREATE TABLE patients(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  date_of_birth TEXT NOT NULL DEFAULT '',
  record_number TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '');
CREATE TABLE nights(
  id INTEGER PRIMARY KEY,
  patient_id INTEGER NOT NULL REFERENCES patients(id),
  path TEXT NOT NULL,
  content_hash TEXT NOT NULL UNIQUE,
  format TEXT NOT NULL,
  start TEXT NOT NULL,
  end TEXT NOT NULL,
  samples INTEGER NOT NULL);
CREATE INDEX nights_by_patient ON nights(patient_id, start);
CREATE TABLE night_figures(
  night_id INTEGER NOT NULL REFERENCES nights(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  value REAL NOT NULL,
  PRIMARY KEY(night_id, name)) WITHOUT ROWID;
PRAGMA user_version = 1;
)";

// Version 2: the edits' hash, and the file's length and time to notice a changed file cheaply.
// A night from version 1 has no edits hash: it is read again when it is next added.
constexpr std::string_view kSchemaVersion2 = R"(
ALTER TABLE nights ADD COLUMN edits_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE nights ADD COLUMN file_bytes INTEGER NOT NULL DEFAULT 0;
ALTER TABLE nights ADD COLUMN file_time INTEGER NOT NULL DEFAULT 0;
CREATE INDEX nights_by_path ON nights(path);
PRAGMA user_version = 2;
)";

constexpr std::string_view kUpgrades[] = {kSchemaVersion1, kSchemaVersion2};

constexpr std::string_view kNightColumns =
    "id, patient_id, path, content_hash, file_bytes, file_time, format, start, end, samples, "
    "edits_hash";

std::int64_t FileTime(const std::filesystem::path& file) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(file, error);
  if (error) return 0;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::string AbsolutePath(const std::filesystem::path& file) {
  std::error_code error;
  const auto absolute = std::filesystem::weakly_canonical(file, error);
  return (error ? file : absolute).string();
}

// BEGIN IMMEDIATE … COMMIT, rolled back unless committed. Inside another transaction it is part
// of that one.
class WriteTransaction {
 public:
  explicit WriteTransaction(SqliteDb& db)
      : db_(db),
        outer_(sqlite3_get_autocommit(db.handle()) != 0),
        open_(!outer_ || db.Execute("BEGIN IMMEDIATE")) {}
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction() {
    if (open_ && outer_) db_.Execute("ROLLBACK");
  }
  bool open() const { return open_; }
  bool Commit() {
    if (!outer_) return open_;
    open_ = open_ && !db_.Execute("COMMIT");
    return !open_;
  }

 private:
  SqliteDb& db_;
  bool outer_;
  bool open_;
};

LibraryNight ReadNightRow(const SqliteStatement& row) {
  LibraryNight night;
  night.id = row.Integer(0);
  night.patientId = row.Integer(1);
  night.path = row.Text(2);
  night.contentHash = row.Text(3);
  night.fileBytes = static_cast<std::uint64_t>(row.Integer(4));
  night.fileTime = row.Integer(5);
  night.format = row.Text(6);
  night.start = row.Text(7);
  night.end = row.Text(8);
  night.samples = static_cast<int>(row.Integer(9));
  night.editsHash = row.Text(10);
  return night;
}

}  // namespace

std::filesystem::path DefaultLibraryPath() {
  return UserDataFolder() / "library.sqlite";
}

std::string_view NightStateText(NightState state) {
  switch (state) {
    case NightState::kMoved:
      return "moved";
    case NightState::kChanged:
      return "changed";
    case NightState::kPresent:
      break;
  }
  return "";
}

std::optional<double> LibraryNight::Figure(std::string_view name) const {
  for (const auto& [figure, value] : figures) {
    if (figure == name) return value;
  }
  return std::nullopt;
}

std::optional<NightLibrary> NightLibrary::Open(const std::filesystem::path& path,
                                               std::string& error) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  auto db = SqliteDb::Open(path.string(), error);
  if (!db) {
    error = "The library " + path.string() + " cannot be opened (" + error + ").";
    return std::nullopt;
  }
  sqlite3_busy_timeout(db->handle(), kBusyMilliseconds);
  NightLibrary library(std::move(*db), path);
  std::string why;
  if (!library.db_.Execute("PRAGMA journal_mode = WAL") ||
      !library.db_.Execute("PRAGMA foreign_keys = ON") || !library.BringUpToDate(why)) {
    if (why.empty()) why = library.db_.LastError();
    error = "The library " + path.string() + " cannot be read (" + why +
            "). The recordings are untouched; rebuild the library from them.";
    return std::nullopt;
  }
  return library;
}

bool NightLibrary::BringUpToDate(std::string& error) {
  WriteTransaction transaction(db_);
  if (!transaction.open()) return false;
  SqliteStatement query(db_, "PRAGMA user_version");
  if (!query.Step()) return false;
  const auto version = query.Integer(0);
  if (version > kLibrarySchemaVersion) {
    error = "it was made by a newer version of Nivarel";
    return false;
  }
  for (auto step = version; step < kLibrarySchemaVersion; ++step) {
    if (!db_.Execute(kUpgrades[step])) return false;
  }
  return transaction.Commit();
}

std::optional<std::int64_t> NightLibrary::AddPatient(const Patient& patient) {
  WriteTransaction transaction(db_);
  SqliteStatement insert(db_,
                         "INSERT INTO patients(name, date_of_birth, record_number, note) "
                         "VALUES(?1, ?2, ?3, ?4)");
  insert.Bind(1, patient.name);
  insert.Bind(2, patient.dateOfBirth);
  insert.Bind(3, patient.recordNumber);
  insert.Bind(4, patient.note);
  if (!transaction.open() || !insert.Run()) return std::nullopt;
  const std::int64_t id = sqlite3_last_insert_rowid(db_.handle());
  if (!transaction.Commit()) return std::nullopt;
  return id;
}

std::vector<Patient> NightLibrary::Patients() const {
  std::vector<Patient> patients;
  SqliteStatement query(
      db_, "SELECT id, name, date_of_birth, record_number, note FROM patients ORDER BY id");
  while (query.Step()) {
    patients.push_back(
        {query.Integer(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4)});
  }
  return patients;
}

std::optional<Patient> NightLibrary::FindPatient(std::int64_t id) const {
  for (Patient& patient : Patients()) {
    if (patient.id == id) return std::move(patient);
  }
  return std::nullopt;
}

std::optional<std::int64_t> NightLibrary::PatientNamed(std::string_view name) const {
  SqliteStatement query(db_, "SELECT id FROM patients WHERE name = ?1 ORDER BY id LIMIT 1");
  query.Bind(1, name);
  if (!query.Step()) return std::nullopt;
  return query.Integer(0);
}

bool NightLibrary::WriteFigures(std::int64_t nightId, const NightSummary& night) {
  SqliteStatement clear(db_, "DELETE FROM night_figures WHERE night_id = ?1");
  clear.Bind(1, nightId);
  if (!clear.Run()) return false;
  for (const ClinicalField& field : ClinicalFields()) {
    // A figure the night cannot have gets no row, so that reading it back finds none.
    const FigureValue value = field.value(night.clinical);
    if (!value) continue;
    SqliteStatement insert(db_,
                           "INSERT INTO night_figures(night_id, name, value) VALUES(?1, ?2, ?3)");
    insert.Bind(1, nightId);
    insert.Bind(2, field.name);
    insert.Bind(3, *value);
    if (!insert.Run()) return false;
  }
  return true;
}

bool NightLibrary::UpdateNight(std::int64_t nightId, const std::filesystem::path& file,
                               const NightSummary& night) {
  SqliteStatement update(db_,
                         "UPDATE nights SET path = ?2, content_hash = ?3, file_bytes = ?4, "
                         "file_time = ?5, format = ?6, start = ?7, end = ?8, samples = ?9, "
                         "edits_hash = ?10 WHERE id = ?1");
  update.Bind(1, nightId);
  update.Bind(2, AbsolutePath(file));
  update.Bind(3, night.contentHash);
  update.Bind(4, static_cast<std::int64_t>(night.fileBytes));
  update.Bind(5, FileTime(file));
  update.Bind(6, night.format);
  update.Bind(7, night.start);
  update.Bind(8, night.end);
  update.Bind(9, static_cast<std::int64_t>(night.samples));
  update.Bind(10, night.editsHash);
  return update.Run() && WriteFigures(nightId, night);
}

AddOutcome NightLibrary::AddNight(const PatientOfNight& patientOf,
                                  const std::filesystem::path& file, const NightSummary& night) {
  WriteTransaction transaction(db_);
  if (!transaction.open()) return {AddResult::kFailed, 0, 0, db_.LastError()};
  const std::string path = AbsolutePath(file);
  AddOutcome outcome;
  SqliteStatement same(
      db_, "SELECT id, path, edits_hash, patient_id FROM nights WHERE content_hash = ?1");
  same.Bind(1, night.contentHash);
  SqliteStatement atPath(db_, "SELECT id, patient_id FROM nights WHERE path = ?1");
  atPath.Bind(1, path);
  if (same.Step()) {
    outcome.nightId = same.Integer(0);
    outcome.patientId = same.Integer(3);
    const bool moved = same.Text(1) != path && !std::filesystem::exists(same.Text(1));
    const bool stale = same.Text(2) != night.editsHash;
    outcome.result = moved   ? AddResult::kReFound
                     : stale ? AddResult::kReRead
                             : AddResult::kAlreadyThere;
    if ((moved || stale) &&
        !UpdateNight(outcome.nightId, moved ? file : std::filesystem::path(same.Text(1)), night)) {
      return {AddResult::kFailed, 0, 0, db_.LastError()};
    }
  } else if (atPath.Step()) {
    outcome = {AddResult::kReRead, atPath.Integer(0), atPath.Integer(1), {}};
    if (!UpdateNight(outcome.nightId, file, night))
      return {AddResult::kFailed, 0, 0, db_.LastError()};
  } else {
    std::string why;
    const auto patientId = patientOf(why);
    if (!patientId) return {AddResult::kFailed, 0, 0, why};
    SqliteStatement insert(db_,
                           "INSERT INTO nights(patient_id, path, content_hash, format, start, end, "
                           "samples) VALUES(?1, ?2, ?3, '', '', '', 0)");
    insert.Bind(1, *patientId);
    insert.Bind(2, path);
    insert.Bind(3, night.contentHash);
    if (!insert.Run()) return {AddResult::kFailed, 0, 0, db_.LastError()};
    outcome = {AddResult::kAdded, sqlite3_last_insert_rowid(db_.handle()), *patientId, {}};
    if (!UpdateNight(outcome.nightId, file, night))
      return {AddResult::kFailed, 0, 0, db_.LastError()};
  }
  if (!transaction.Commit()) return {AddResult::kFailed, 0, 0, db_.LastError()};
  return outcome;
}

std::vector<LibraryNight> NightLibrary::Nights(std::optional<std::int64_t> patientId) const {
  std::vector<LibraryNight> nights;
  SqliteStatement query(db_, "SELECT " + std::string(kNightColumns) +
                                 " FROM nights WHERE ?1 IS NULL OR patient_id = ?1 "
                                 "ORDER BY start, id");
  if (patientId) query.Bind(1, *patientId);
  while (query.Step()) nights.push_back(ReadNightRow(query));
  SqliteStatement figures(db_,
                          "SELECT night_id, name, value FROM night_figures "
                          "WHERE night_id IN (SELECT id FROM nights WHERE ?1 IS NULL OR "
                          "patient_id = ?1) ORDER BY night_id");
  if (patientId) figures.Bind(1, *patientId);
  std::unordered_map<std::int64_t, std::size_t> byId;
  for (std::size_t i = 0; i < nights.size(); ++i) byId.emplace(nights[i].id, i);
  while (figures.Step()) {
    const auto night = byId.find(figures.Integer(0));
    if (night != byId.end()) {
      nights[night->second].figures.emplace_back(figures.Text(1), figures.Real(2));
    }
  }
  return nights;
}

std::optional<LibraryNight> NightLibrary::NightAt(const std::filesystem::path& file) const {
  SqliteStatement query(db_,
                        "SELECT " + std::string(kNightColumns) + " FROM nights WHERE path = ?1");
  query.Bind(1, AbsolutePath(file));
  if (!query.Step()) return std::nullopt;
  return ReadNightRow(query);
}

std::optional<LibraryNight> NightLibrary::NightWithContent(std::string_view contentHash) const {
  SqliteStatement query(
      db_, "SELECT " + std::string(kNightColumns) + " FROM nights WHERE content_hash = ?1");
  query.Bind(1, contentHash);
  if (!query.Step()) return std::nullopt;
  return ReadNightRow(query);
}

NightState StateOf(const LibraryNight& night) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(night.path, error);
  if (error) return NightState::kMoved;
  if (bytes != night.fileBytes) return NightState::kChanged;
  if (FileTime(night.path) == night.fileTime) return NightState::kPresent;
  const auto identity = IdentifyFile(night.path);
  if (!identity) return NightState::kMoved;
  return identity->sha256 == night.contentHash ? NightState::kPresent : NightState::kChanged;
}

namespace {

constexpr std::array<const char*, 3> kLibraryFileSuffixes = {"-wal", "-shm", ""};

// A name beside `path` that neither a library set aside earlier nor its journals use:
// NAME.old, then NAME.old.2, NAME.old.3 ...
std::optional<std::filesystem::path> FreeAsideName(const std::filesystem::path& path) {
  for (int number = 1; number < 10000; ++number) {
    const std::string aside =
        path.string() + ".old" + (number == 1 ? std::string() : "." + std::to_string(number));
    const bool taken = std::any_of(kLibraryFileSuffixes.begin(), kLibraryFileSuffixes.end(),
                                   [&](const char* suffix) {
                                     std::error_code error;
                                     return std::filesystem::exists(aside + suffix, error) || error;
                                   });
    if (!taken) return aside;
  }
  return std::nullopt;
}

}  // namespace

bool SetLibraryAside(const std::filesystem::path& path) {
  // An earlier library set aside is kept: it may be the only copy of what a rebuild cannot
  // bring back (dates of birth, record numbers, notes).
  const auto aside = FreeAsideName(path);
  if (!aside) return false;
  for (const char* suffix : kLibraryFileSuffixes) {
    const std::filesystem::path file = path.string() + suffix;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) continue;
    std::filesystem::rename(file, aside->string() + suffix, error);
    if (error) return false;
  }
  return true;
}

}  // namespace nivarel
