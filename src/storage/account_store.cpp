#include "storage/account_store.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

#include "storage/sqlite_failure.h"

namespace pm {

namespace {

constexpr int kBusyTimeoutMs = 2000;

// The tables of schema version 1, as the first files were made. A new file
// is made at version 1 and brought up to date as an old one is. Times are
// DateTime micros.
constexpr const char* kCreateSchema =
    "CREATE TABLE users("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT UNIQUE NOT NULL,"
    "  hash TEXT NOT NULL,"
    "  locked_at INTEGER);"
    "CREATE TABLE failed_log_ins("
    "  user_id INTEGER NOT NULL REFERENCES users(id),"
    "  at INTEGER NOT NULL);"
    "CREATE INDEX failed_log_ins_by_user ON failed_log_ins(user_id, at);"
    "CREATE TABLE session("
    "  only INTEGER PRIMARY KEY CHECK (only = 1),"
    "  user_id INTEGER NOT NULL REFERENCES users(id));"
    "PRAGMA user_version = 1;";

// Version 2: failures and locks are kept by the name tried, so that a name
// without an account is counted and locked too. Those of version 1 carry over.
constexpr const char* kUpgradeTo2 =
    "CREATE TABLE log_in_failures("
    "  name TEXT NOT NULL,"
    "  at INTEGER NOT NULL);"
    "CREATE INDEX log_in_failures_by_name ON log_in_failures(name, at);"
    "CREATE TABLE log_in_locks("
    "  name TEXT PRIMARY KEY,"
    "  locked_at INTEGER NOT NULL);"
    "INSERT INTO log_in_failures(name, at)"
    "  SELECT users.name, failed_log_ins.at FROM failed_log_ins JOIN users ON users.id = failed_log_ins.user_id;"
    "INSERT INTO log_in_locks(name, locked_at) SELECT name, locked_at FROM users WHERE locked_at IS NOT NULL;"
    "DROP TABLE failed_log_ins;"
    "ALTER TABLE users DROP COLUMN locked_at;"
    "PRAGMA user_version = 2;";

std::string failure(const std::string& label, int code, sqlite3* db) {
  return sqlite_failure("accounts file " + label, "accounts database", code, db);
}

// One prepared statement; every failure throws AccountStoreError.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& label, const char* sql) : db_(db), label_(label) {
    check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& bind(int index, std::string_view text) {
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
  }
  // True while there is a row to read.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    check(rc);
    return false;
  }
  void run() {
    while (step()) {
    }
  }

  bool is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    const int size = sqlite3_column_bytes(stmt_, col);
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
  }

 private:
  void check(int rc) const {
    if (rc != SQLITE_OK) throw AccountStoreError(failure(label_, rc, db_));
  }
  sqlite3* db_;
  const std::string& label_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const std::string& label, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw AccountStoreError(failure(label, rc, db));
}

// Closes the handle unless released: open() has many ways to fail.
struct DbGuard {
  sqlite3* db = nullptr;
  ~DbGuard() {
    if (db) sqlite3_close_v2(db);
  }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

StoredUser read_user(const Statement& row) {
  StoredUser user;
  user.id = row.integer(0);
  user.name = row.text(1);
  user.hash = row.text(2);
  return user;
}

}  // namespace

std::unique_ptr<AccountStore> AccountStore::open(const std::filesystem::path& file, std::string& reason) {
  const std::string label = file.empty() ? std::string("(in memory)") : file.string();
  if (!file.empty() && !file.parent_path().empty()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      reason = "accounts file " + label + " cannot be created: folder " + file.parent_path().string() +
               " could not be made (" + ec.message() + ")";
      return nullptr;
    }
  }

  DbGuard guard;
  const std::string where = file.empty() ? std::string(":memory:") : file.string();
  const int rc = sqlite3_open_v2(where.c_str(), &guard.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    reason = failure(label, rc, guard.db);
    return nullptr;
  }
  sqlite3_extended_result_codes(guard.db, 1);
  sqlite3_busy_timeout(guard.db, kBusyTimeoutMs);

  try {
    // SQLite quietly falls back to read-only when the file cannot be written.
    if (sqlite3_db_readonly(guard.db, "main") == 1) throw AccountStoreError(failure(label, SQLITE_READONLY, nullptr));

    // Read before anything writes: a foreign or newer file must stay as it is.
    int version = 0;
    {
      Statement pragma(guard.db, label, "PRAGMA user_version");
      if (pragma.step()) version = static_cast<int>(pragma.integer(0));
    }
    int objects = 0, tables_1 = 0, tables_2 = 0;
    {
      Statement schema(guard.db, label,
                       "SELECT count(*), "
                       "count(CASE WHEN type = 'table' AND name IN ('users', 'failed_log_ins', 'session') THEN 1 END), "
                       "count(CASE WHEN type = 'table' AND name IN ('users', 'log_in_failures', 'log_in_locks', "
                       "'session') THEN 1 END) FROM sqlite_master");
      if (schema.step()) {
        objects = static_cast<int>(schema.integer(0));
        tables_1 = static_cast<int>(schema.integer(1));
        tables_2 = static_cast<int>(schema.integer(2));
      }
    }
    if (version > kSchemaVersion)
      throw AccountStoreError("accounts file " + label + " was written by a newer version (schema " +
                              std::to_string(version) + "; this one reads up to " +
                              std::to_string(kSchemaVersion) + ")");
    if (version == 0 && objects > 0)
      throw AccountStoreError("accounts file " + label + " is a database of another program (it has no accounts schema)");
    if ((version == 1 && tables_1 != 3) || (version == 2 && tables_2 != 4))
      throw AccountStoreError("accounts file " + label + " is damaged (its accounts tables are missing)");

    exec(guard.db, label, "PRAGMA foreign_keys = ON");
    // Deleted rows (replaced hashes, old failures) are overwritten, not left in free pages.
    exec(guard.db, label, "PRAGMA secure_delete = ON");
    exec(guard.db, label, "PRAGMA synchronous = FULL");
    if (version < kSchemaVersion) {
      exec(guard.db, label, "BEGIN IMMEDIATE");
      try {
        if (version == 0) exec(guard.db, label, kCreateSchema);
        exec(guard.db, label, kUpgradeTo2);
        exec(guard.db, label, "COMMIT");
      } catch (...) {
        sqlite3_exec(guard.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
  } catch (const AccountStoreError& e) {
    reason = e.what();
    return nullptr;
  }
  return std::unique_ptr<AccountStore>(new AccountStore(guard.release(), label));
}

AccountStore::AccountStore(sqlite3* db, std::string label) : db_(db), label_(std::move(label)) {}

AccountStore::~AccountStore() { sqlite3_close_v2(db_); }

void AccountStore::transaction(const std::function<void()>& writes) {
  exec(db_, label_, "BEGIN IMMEDIATE");
  try {
    writes();
    exec(db_, label_, "COMMIT");
  } catch (...) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::optional<StoredUser> AccountStore::find_user(std::string_view name) {
  Statement row(db_, label_, "SELECT id, name, hash FROM users WHERE name = ?1");
  row.bind(1, name);
  if (!row.step()) return std::nullopt;
  return read_user(row);
}

std::optional<std::int64_t> AccountStore::add_user(std::string_view name, std::string_view hash) {
  Statement insert(db_, label_, "INSERT INTO users(name, hash) VALUES(?1, ?2) ON CONFLICT(name) DO NOTHING");
  insert.bind(1, name).bind(2, hash).run();
  if (sqlite3_changes(db_) == 0) return std::nullopt;
  return sqlite3_last_insert_rowid(db_);
}

void AccountStore::set_hash(std::int64_t user, std::string_view hash) {
  Statement update(db_, label_, "UPDATE users SET hash = ?2 WHERE id = ?1");
  update.bind(1, user).bind(2, hash).run();
}

int AccountStore::add_failure(std::string_view name, std::int64_t at, std::int64_t since) {
  Statement insert(db_, label_, "INSERT INTO log_in_failures(name, at) VALUES(?1, ?2)");
  insert.bind(1, name).bind(2, at).run();
  Statement forget(db_, label_, "DELETE FROM log_in_failures WHERE at <= ?1 OR at > ?2");
  forget.bind(1, since).bind(2, at).run();
  Statement count(db_, label_, "SELECT count(*) FROM log_in_failures WHERE name = ?1");
  count.bind(1, name);
  return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

void AccountStore::clear_failures(std::string_view name) {
  Statement forget(db_, label_, "DELETE FROM log_in_failures WHERE name = ?1");
  forget.bind(1, name).run();
  Statement unlock(db_, label_, "DELETE FROM log_in_locks WHERE name = ?1");
  unlock.bind(1, name).run();
}

std::optional<std::int64_t> AccountStore::locked_at(std::string_view name) {
  Statement row(db_, label_, "SELECT locked_at FROM log_in_locks WHERE name = ?1");
  row.bind(1, name);
  if (!row.step()) return std::nullopt;
  return row.integer(0);
}

void AccountStore::set_locked_at(std::string_view name, std::int64_t at) {
  Statement lock(db_, label_,
                 "INSERT INTO log_in_locks(name, locked_at) VALUES(?1, ?2) "
                 "ON CONFLICT(name) DO UPDATE SET locked_at = excluded.locked_at");
  lock.bind(1, name).bind(2, at).run();
}

void AccountStore::forget_locks_until(std::int64_t at) {
  Statement forget(db_, label_, "DELETE FROM log_in_locks WHERE locked_at <= ?1");
  forget.bind(1, at).run();
}

std::optional<StoredUser> AccountStore::session_user() {
  Statement row(db_, label_,
                "SELECT users.id, users.name, users.hash FROM session "
                "JOIN users ON users.id = session.user_id WHERE session.only = 1");
  if (!row.step()) return std::nullopt;
  return read_user(row);
}

void AccountStore::delete_user(std::int64_t user) {
  Statement session(db_, label_, "DELETE FROM session WHERE user_id = ?1");
  session.bind(1, user).run();
  Statement erase(db_, label_, "DELETE FROM users WHERE id = ?1");
  erase.bind(1, user).run();
}

void AccountStore::set_session(std::optional<std::int64_t> user) {
  if (!user) {
    Statement erase(db_, label_, "DELETE FROM session");
    erase.run();
    return;
  }
  Statement write(db_, label_, "INSERT OR REPLACE INTO session(only, user_id) VALUES(1, ?1)");
  write.bind(1, *user).run();
}

}  // namespace pm
