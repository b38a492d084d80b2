/*
 * Wraps an SQLite connection, its prepared statements and its transactions in scoped objects. A
 * Database is opened first; Statements and Transactions then borrow it by reference, so it must
 * outlive them. A statement is bound, stepped while step() returns true, and read column by column
 * between steps. A failing open, exec, prepare, bind or step ends in Database::fail, which throws
 * StoreError.
 */
#include "storage/sqlite_db.h"

#include <sqlite3.h>

#include <cerrno>

namespace pm::sqlite {

namespace {
std::string describe(int code, const char* kind, int system_errno) {
  // SQLite reports a write the disk had no room for as an I/O error.
  if (system_errno == ENOSPC) return "cannot grow: the disk is full";
  if (system_errno == EDQUOT) return "cannot grow: the disk quota is used up";
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff is 10, SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_NOTADB: return std::string("is not ") + (kind[0] == 'a' ? "an " : "a ") + kind;
    case SQLITE_CORRUPT: return "is damaged";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "is locked by another program";
    case SQLITE_READONLY: return "is read-only";
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return "cannot be opened for reading and writing";
    case SQLITE_FULL: return "cannot grow: the disk is full";
    case SQLITE_IOERR: return "could not be read or written (input/output error)";
    default: return "could not be used";
  }
}
}  // namespace

Database::~Database() {
  if (db_) sqlite3_close_v2(db_);
}

void Database::open(const std::string& where, bool create, int busy_ms) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  // SQLite normally hands back a handle even when opening fails; fail() reads its message and the
  // destructor closes it.
  if (const int rc = sqlite3_open_v2(where.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busy_ms);
  // No call has failed here, so the handle has no fitting message; passing false takes SQLite's
  // text for the code.
  if (sqlite3_db_readonly(db_, "main") == 1) fail(SQLITE_READONLY, false);
}

void Database::exec(const char* sql) {
  if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(rc);
}

std::int64_t Database::changes() const { return sqlite3_changes(db_); }
std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
// Autocommit is off exactly while a transaction is open.
bool Database::in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// The handle's message and errno belong to its latest call, so ask before making another one.
std::string Database::failure(int code, bool with_handle) const {
  sqlite3* db = with_handle ? db_ : nullptr;
  std::string msg = label_ + " " + describe(code, kind_, db ? sqlite3_system_errno(db) : 0);
  const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  if (detail && *detail) msg += std::string(" (") + detail + ")";
  return msg;
}

void Database::fail(int code, bool with_handle) const { throw StoreError(failure(code, with_handle)); }

Statement::Statement(Database& db, const char* sql) : db_(db) {
  check(sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not live until step(). Parameter
  // indexes start at 1, column indexes at 0.
  check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) db_.fail(rc);
  return false;
}

void Statement::run() {
  while (step()) {
  }
}

// sqlite3_reset keeps the bound values, so they are cleared separately; a parameter not bound
// again then reads as NULL.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Statement::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
bool Statement::is_text(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_TEXT; }
bool Statement::is_integer(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_INTEGER; }
std::int64_t Statement::integer(int col) const { return sqlite3_column_int64(stmt_, col); }

std::string Statement::text(int col) const {
  // The text call comes first because it may convert the value and so change its byte count. NULL
  // gives an empty string.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  const int size = sqlite3_column_bytes(stmt_, col);
  return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) db_.fail(rc);
}

// IMMEDIATE takes the write lock now, so a conflict surfaces here and not at the first write.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  // Calls SQLite directly because exec() could throw out of a destructor. SQLite may already have
  // rolled back after an error, hence the in_transaction() test.
  if (!done_ && db_.in_transaction()) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Reached only when COMMIT succeeded; otherwise the destructor still rolls back.
  done_ = true;
}

}  // namespace pm::sqlite
