/*
 * Keeps accounts, failed log-ins, locks and the session in one SQLite database. try_open()
 * inspects the file before changing it, refuses what it cannot use, and brings the schema up to
 * date in one transaction; only then does an AccountStore exist. The other methods each prepare
 * their statements on that one connection and open no transaction themselves, so a caller that
 * needs several writes to stand or fall together runs them through transaction().
 */
#include "storage/account_store.h"

#include <system_error>
#include <utility>

#include "storage/sqlite_db.h"

namespace pm {

namespace {

// How long SQLite waits for a lock held by another connection before the statement fails.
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

using sqlite::Statement;

// Reads columns by position: a query passed here must select id, name and hash in that order.
StoredUser read_user(const Statement& row) {
  StoredUser user;
  user.id = row.integer(0);
  user.name = row.text(1);
  user.hash = row.text(2);
  return user;
}

}  // namespace

Result<std::unique_ptr<AccountStore>> AccountStore::try_open(const std::filesystem::path& file) try {
  const std::string label = file.empty() ? std::string("(in memory)") : file.string();
  // A bare file name has no parent path, so there is no folder to make.
  if (!file.empty() && !file.parent_path().empty()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
      return Refusal{"accounts file " + label + " cannot be created: folder " + file.parent_path().string() +
                     " could not be made (" + ec.message() + ")"};
  }

  auto db = std::make_unique<sqlite::Database>("accounts file " + label, "accounts database");
  db->open(file.empty() ? std::string(":memory:") : file.string(), true, kBusyTimeoutMs);

  // Read before anything writes: a foreign or newer file must stay as it is.
  int version = 0;
  {
    Statement pragma(*db, "PRAGMA user_version");
    if (pragma.step()) version = static_cast<int>(pragma.integer(0));
  }
  int objects = 0, tables_1 = 0, tables_2 = 0;
  {
    // A CASE without ELSE gives NULL, which count() skips, so each count covers just the named
    // tables. 'users' and 'session' are in both lists: an intact version 1 file gives 3 and 2, an
    // intact version 2 file 2 and 4.
    Statement schema(*db,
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
    return Refusal{"accounts file " + label + " was written by a newer version (schema " + std::to_string(version) +
                   "; this one reads up to " + std::to_string(kSchemaVersion) + ")"};
  // SQLite reports user_version 0 for a file that never set it, so 0 means a new database only
  // when the schema is empty too.
  if (version == 0 && objects > 0)
    return Refusal{"accounts file " + label + " is a database of another program (it has no accounts schema)"};
  if ((version == 1 && tables_1 != 3) || (version == 2 && tables_2 != 4))
    return Refusal{"accounts file " + label + " is damaged (its accounts tables are missing)"};

  db->exec("PRAGMA foreign_keys = ON");
  // Deleted rows (replaced hashes, old failures) are overwritten, not left in free pages.
  db->exec("PRAGMA secure_delete = ON");
  db->exec("PRAGMA synchronous = FULL");
  if (version < kSchemaVersion) {
    // A new file runs both scripts, a version 1 file only the second. The version number is
    // written in the same transaction as the tables, so the two cannot disagree after an
    // interruption. If kSchemaVersion grows, kUpgradeTo2 needs a version check of its own, since a
    // version 2 file would then enter this block.
    sqlite::Transaction upgrade(*db);
    if (version == 0) db->exec(kCreateSchema);
    db->exec(kUpgradeTo2);
    upgrade.commit();
  }
  // The constructor is private, which rules out make_unique here.
  return std::unique_ptr<AccountStore>(new AccountStore(std::move(db)));
} catch (const StoreError& e) {
  // Turns a StoreError from any step above into a refusal; other exceptions still reach the
  // caller.
  return Refusal{e.what()};
}

AccountStore::AccountStore(std::unique_ptr<sqlite::Database> db) : db_(std::move(db)) {}

AccountStore::~AccountStore() = default;

// An exception from `writes` skips the commit and goes on to the caller.
void AccountStore::transaction(const std::function<void()>& writes) {
  sqlite::Transaction transaction(*db_);
  writes();
  transaction.commit();
}

// Names compare by exact bytes, SQLite's default for text, so "Anna" and "anna" are two accounts.
std::optional<StoredUser> AccountStore::find_user(std::string_view name) {
  Statement row(*db_, "SELECT id, name, hash FROM users WHERE name = ?1");
  row.bind(1, name);
  if (!row.step()) return std::nullopt;
  return read_user(row);
}

std::optional<std::int64_t> AccountStore::add_user(std::string_view name, std::string_view hash) {
  Statement insert(*db_, "INSERT INTO users(name, hash) VALUES(?1, ?2) ON CONFLICT(name) DO NOTHING");
  insert.bind(1, name).bind(2, hash).run();
  // Must be checked before the id is read: after a skipped insert, last_insert_rowid() would still
  // give the id of an earlier one.
  if (db_->changes() == 0) return std::nullopt;
  return db_->last_insert_rowid();
}

void AccountStore::set_hash(std::int64_t user, std::string_view hash) {
  Statement update(*db_, "UPDATE users SET hash = ?2 WHERE id = ?1");
  update.bind(1, user).bind(2, hash).run();
}

int AccountStore::add_failure(std::string_view name, std::int64_t at, std::int64_t since) {
  Statement insert(*db_, "INSERT INTO log_in_failures(name, at) VALUES(?1, ?2)");
  insert.bind(1, name).bind(2, at).run();
  // With `since` 400 and `at` 1000, rows at 400 and 1001 go while 401 and 1000 stay. The row just
  // added survives only if `since` is below `at`. The count below needs no time condition because
  // this runs first.
  Statement forget(*db_, "DELETE FROM log_in_failures WHERE at <= ?1 OR at > ?2");
  forget.bind(1, since).bind(2, at).run();
  Statement count(*db_, "SELECT count(*) FROM log_in_failures WHERE name = ?1");
  count.bind(1, name);
  return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

void AccountStore::clear_failures(std::string_view name) {
  Statement forget(*db_, "DELETE FROM log_in_failures WHERE name = ?1");
  forget.bind(1, name).run();
  Statement unlock(*db_, "DELETE FROM log_in_locks WHERE name = ?1");
  unlock.bind(1, name).run();
}

std::optional<std::int64_t> AccountStore::locked_at(std::string_view name) {
  Statement row(*db_, "SELECT locked_at FROM log_in_locks WHERE name = ?1");
  row.bind(1, name);
  if (!row.step()) return std::nullopt;
  return row.integer(0);
}

// A name has at most one lock row; locking it again moves the time.
void AccountStore::set_locked_at(std::string_view name, std::int64_t at) {
  Statement lock(*db_,
                 "INSERT INTO log_in_locks(name, locked_at) VALUES(?1, ?2) "
                 "ON CONFLICT(name) DO UPDATE SET locked_at = excluded.locked_at");
  lock.bind(1, name).bind(2, at).run();
}

// Compares with the time a lock was made, not when it ends: the store knows no lock length, so the
// caller works out the bound.
void AccountStore::forget_locks_until(std::int64_t at) {
  Statement forget(*db_, "DELETE FROM log_in_locks WHERE locked_at <= ?1");
  forget.bind(1, at).run();
}

std::optional<StoredUser> AccountStore::session_user() {
  Statement row(*db_,
                "SELECT users.id, users.name, users.hash FROM session "
                "JOIN users ON users.id = session.user_id WHERE session.only = 1");
  if (!row.step()) return std::nullopt;
  return read_user(row);
}

// The session goes first: its row refers to the user, and with foreign keys on SQLite would refuse
// to delete a user still referred to. Failures and locks stay, as they are kept by name.
void AccountStore::delete_user(std::int64_t user) {
  Statement session(*db_, "DELETE FROM session WHERE user_id = ?1");
  session.bind(1, user).run();
  Statement erase(*db_, "DELETE FROM users WHERE id = ?1");
  erase.bind(1, user).run();
}

void AccountStore::set_session(std::optional<std::int64_t> user) {
  if (!user) {
    Statement erase(*db_, "DELETE FROM session");
    erase.run();
    return;
  }
  // The key is fixed at 1, so a second log-in replaces the row: user 7 after user 3 leaves only
  // (1, 7). An id without a user is refused by the foreign key.
  Statement write(*db_, "INSERT OR REPLACE INTO session(only, user_id) VALUES(1, ?1)");
  write.bind(1, *user).run();
}

}  // namespace pm
