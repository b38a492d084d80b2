#include "storage/settings_store.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>
#include <utility>

#include "storage/sqlite_failure.h"

namespace pm {

namespace {

constexpr int kBusyTimeoutMs = 2000;

std::string failure(const std::filesystem::path& file, int code, sqlite3* db) {
  return sqlite_failure("settings file " + file.string(), "settings database", code, db);
}

// Closes the handle unless released: open() has many ways to fail.
struct DbGuard {
  sqlite3* db = nullptr;
  ~DbGuard() {
    if (db) sqlite3_close_v2(db);
  }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

int prepare(sqlite3* db, const char* sql, Statement& out) {
  return sqlite3_prepare_v2(db, sql, -1, &out.stmt, nullptr);
}

int bind_key(sqlite3_stmt* stmt, std::string_view key) {
  return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Rows of a type this store does not write (or integers beyond 32 bits)
// came from elsewhere; they read as absent rather than as a wrong value.
std::optional<StoredValue> read_value(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      const int size = sqlite3_column_bytes(stmt, col);
      return StoredValue{std::string(text ? text : "", static_cast<std::size_t>(size))};
    }
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return StoredValue{static_cast<std::int32_t>(v)};
    }
    default: return std::nullopt;
  }
}

// A new store is made whole beside its place and renamed into it, so a
// first run cut short (a crash, a full disk) never leaves an empty file
// there: an empty store file is always one that lost its contents.
void create_store(const std::filesystem::path& file) {
  std::filesystem::path fresh = file;
  fresh += ".new";
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(fresh.string() + suffix, ec);
  {
    DbGuard guard;
    int rc = sqlite3_open_v2(fresh.c_str(), &guard.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(guard.db, 1);
      rc = sqlite3_exec(guard.db,
                        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                        "CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, value)",
                        nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
      const std::string why = failure(file, rc, guard.db);
      sqlite3_close_v2(guard.release());
      std::filesystem::remove(fresh, ec);
      throw StoreError(why);
    }
  }
  std::filesystem::rename(fresh, file, ec);
  if (ec) {
    std::filesystem::remove(fresh, ec);
    throw StoreError("settings file " + file.string() + " cannot be created (" + ec.message() + ")");
  }
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& file) {
  const auto dir = file.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
      throw StoreError("settings file " + file.string() + " cannot be created: folder " + dir.string() +
                       " could not be made (" + ec.message() + ")");
  }

  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    create_store(file);
  } else if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(file, ec) == 0 && !ec) {
    // SQLite would take it for a new database and write over it, silently.
    throw StoreError("settings file " + file.string() +
                     " is empty (0 bytes): its contents were lost (a copy cut short, or a full disk). It is "
                     "left as it is; restore it from a backup, or move it aside to start afresh");
  }

  DbGuard guard;
  int rc = sqlite3_open_v2(file.c_str(), &guard.db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) throw StoreError(failure(file, rc, guard.db));
  sqlite3_extended_result_codes(guard.db, 1);
  sqlite3_busy_timeout(guard.db, kBusyTimeoutMs);
  // SQLite quietly falls back to read-only when the file cannot be written.
  if (sqlite3_db_readonly(guard.db, "main") == 1) throw StoreError(failure(file, SQLITE_READONLY, nullptr));

  auto exec = [&](const char* sql) {
    const int code = sqlite3_exec(guard.db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) throw StoreError(failure(file, code, guard.db));
  };

  bool has_table = false;
  // Read the schema before anything writes: this is where a foreign file is
  // told apart, and switching to WAL would rewrite its header.
  {
    Statement schema;
    rc = prepare(guard.db,
                 "SELECT count(*), count(CASE WHEN type = 'table' AND name = 'store' THEN 1 END) "
                 "FROM sqlite_master",
                 schema);
    if (rc == SQLITE_OK) rc = sqlite3_step(schema.stmt);
    if (rc != SQLITE_ROW) throw StoreError(failure(file, rc, guard.db));
    const bool foreign = sqlite3_column_int(schema.stmt, 0) > 0 && sqlite3_column_int(schema.stmt, 1) == 0;
    if (foreign)
      throw StoreError("settings file " + file.string() + " is a database of another program (it has no store table)");
    has_table = sqlite3_column_int(schema.stmt, 1) > 0;
  }
  // A store table without the columns this store reads is refused here, still
  // before anything writes.
  if (has_table) {
    Statement columns;
    rc = prepare(guard.db, "SELECT key, value FROM store LIMIT 0", columns);
    if (rc != SQLITE_OK) throw StoreError(failure(file, rc, guard.db));
  }

  // journal_mode answers with a row; exec discards it.
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
  exec("CREATE TABLE IF NOT EXISTS store(key TEXT PRIMARY KEY NOT NULL, value)");

  std::unique_ptr<SettingsStore> store(new SettingsStore(file, nullptr));
  {
    Statement rows;
    // A table made without a unique key may hold a key more than once; the
    // newest row is the last save. (A table without rowids has unique keys.)
    rc = prepare(guard.db, "SELECT key, value FROM store ORDER BY rowid", rows);
    if (rc != SQLITE_OK) rc = prepare(guard.db, "SELECT key, value FROM store", rows);
    if (rc != SQLITE_OK) throw StoreError(failure(file, rc, guard.db));
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
      if (sqlite3_column_type(rows.stmt, 0) != SQLITE_TEXT) continue;
      auto value = read_value(rows.stmt, 1);
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 0));
      std::string name(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(rows.stmt, 0)));
      if (value)
        store->committed_.insert_or_assign(std::move(name), std::move(*value));
      else
        store->committed_.erase(name);
    }
    if (rc != SQLITE_DONE) throw StoreError(failure(file, rc, guard.db));
  }
  store->db_ = guard.release();
  return store;
}

SettingsStore::SettingsStore(std::filesystem::path path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SettingsStore::~SettingsStore() {
  if (db_) sqlite3_close_v2(db_);
}

const StoredValue* SettingsStore::current(std::string_view key) const {
  if (auto s = staged_.find(key); s != staged_.end()) return s->second ? &*s->second : nullptr;
  if (auto c = committed_.find(key); c != committed_.end()) return &c->second;
  return nullptr;
}

std::string SettingsStore::get_text(std::string_view key, std::string_view fallback) const {
  const StoredValue* v = current(key);
  if (const auto* text = v ? std::get_if<std::string>(v) : nullptr) return *text;
  return std::string(fallback);
}

std::int32_t SettingsStore::get_int(std::string_view key, std::int32_t fallback) const {
  const StoredValue* v = current(key);
  if (const auto* n = v ? std::get_if<std::int32_t>(v) : nullptr) return *n;
  return fallback;
}

// A write that leaves the file as it is stages nothing (and takes back an
// earlier staged change of the key), so a save of unchanged values commits nothing.
void SettingsStore::stage(std::string_view key, std::optional<StoredValue> value) {
  auto c = committed_.find(key);
  const bool unchanged = c == committed_.end() ? !value : value && *value == c->second;
  if (unchanged) {
    if (auto s = staged_.find(key); s != staged_.end()) staged_.erase(s);
    return;
  }
  staged_.insert_or_assign(std::string(key), std::move(value));
}

void SettingsStore::set_text(std::string_view key, std::string_view value) {
  stage(key, StoredValue{std::string(value)});
}

void SettingsStore::set_int(std::string_view key, std::int32_t value) { stage(key, StoredValue{value}); }

void SettingsStore::remove(std::string_view key) { stage(key, std::nullopt); }

bool SettingsStore::save(std::string* error) {
  if (staged_.empty()) return true;

  auto fail = [&](int code) {
    std::string msg = failure(path_, code, db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (error) *error = "could not save: " + msg;
    return false;
  };

  // Every row of the key goes before the new one is added: a table made
  // without a unique key would otherwise keep the old rows beside it.
  Statement insert, erase;
  int rc = prepare(db_, "INSERT INTO store(key, value) VALUES(?1, ?2)", insert);
  if (rc == SQLITE_OK) rc = prepare(db_, "DELETE FROM store WHERE key = ?1", erase);
  if (rc != SQLITE_OK) return fail(rc);

  rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);

  for (const auto& [key, value] : staged_) {
    sqlite3_reset(erase.stmt);
    rc = bind_key(erase.stmt, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(erase.stmt);
    if (rc != SQLITE_DONE) return fail(rc == SQLITE_OK ? SQLITE_ERROR : rc);
    if (!value) continue;
    sqlite3_stmt* stmt = insert.stmt;
    sqlite3_reset(stmt);
    rc = bind_key(stmt, key);
    if (rc == SQLITE_OK) {
      if (const auto* text = std::get_if<std::string>(&*value))
        rc = sqlite3_bind_text64(stmt, 2, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      else
        rc = sqlite3_bind_int(stmt, 2, std::get<std::int32_t>(*value));
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) return fail(rc == SQLITE_OK ? SQLITE_ERROR : rc);
  }

  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);

  for (auto& [key, value] : staged_) {
    if (value)
      committed_.insert_or_assign(key, std::move(*value));
    else
      committed_.erase(key);
  }
  staged_.clear();
  ++commits_;
  return true;
}

std::optional<StoredValue> SettingsStore::committed(std::string_view key) const {
  if (auto c = committed_.find(key); c != committed_.end()) return c->second;
  return std::nullopt;
}

}  // namespace pm
