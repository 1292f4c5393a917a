#include "library/sqlite_db.h"

#include <sqlite3.h>

namespace nivarel {

std::optional<SqliteDb> SqliteDb::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (result != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    sqlite3_close(db);
    return std::nullopt;
  }
  return SqliteDb(db);
}

SqliteDb::~SqliteDb() {
  if (db_) sqlite3_close(db_);
}

bool SqliteDb::Execute(std::string_view sql) {
  return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteDb::LastError() const {
  return sqlite3_errmsg(db_);
}

SqliteStatement::SqliteStatement(const SqliteDb& db, std::string_view sql) {
  if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &statement_,
                         nullptr) != SQLITE_OK) {
    statement_ = nullptr;
    failed_ = true;
  }
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

void SqliteStatement::Bind(int position, std::int64_t value) {
  if (statement_) sqlite3_bind_int64(statement_, position, value);
}

void SqliteStatement::Bind(int position, double value) {
  if (statement_) sqlite3_bind_double(statement_, position, value);
}

void SqliteStatement::Bind(int position, std::string_view text) {
  if (statement_) {
    sqlite3_bind_text(statement_, position, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
}

bool SqliteStatement::Step() {
  if (!statement_ || failed_) return false;
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result != SQLITE_DONE) failed_ = true;
  return false;
}

bool SqliteStatement::Run() {
  Step();
  return !failed_;
}

std::int64_t SqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::Real(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string SqliteStatement::Text(int column) const {
  const auto* text = sqlite3_column_text(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string();
}

}  // namespace nivarel
