#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace nivarel {

// One connection to an SQLite database file, used by one thread. Statements are prepared and
// their values bound: no value is ever pasted into SQL text.
class SqliteDb {
 public:
  // nullopt with `error` set when the file cannot be opened or created.
  static std::optional<SqliteDb> Open(const std::string& path, std::string& error);

  SqliteDb(SqliteDb&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  SqliteDb& operator=(SqliteDb&&) = delete;
  SqliteDb(const SqliteDb&) = delete;
  ~SqliteDb();

  sqlite3* handle() const { return db_; }
  // Runs SQL without parameters (schema, pragmas, BEGIN/COMMIT). False: see LastError.
  bool Execute(std::string_view sql);
  std::string LastError() const;

 private:
  explicit SqliteDb(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// A prepared statement; Bind* take 1-based positions.
class SqliteStatement {
 public:
  SqliteStatement(const SqliteDb& db, std::string_view sql);
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  bool ok() const { return statement_ != nullptr; }
  void Bind(int position, std::int64_t value);
  void Bind(int position, double value);
  void Bind(int position, std::string_view text);
  // True while a row is there; false at the end or on a failure (see Failed).
  bool Step();
  bool Failed() const { return failed_; }
  // Runs a statement that returns no rows. False on a failure.
  bool Run();

  std::int64_t Integer(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

}  // namespace nivarel
