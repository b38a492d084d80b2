#include "storage/settings_store.h"

#include <limits>
#include <system_error>
#include <utility>

#include "storage/sqlite_db.h"

namespace pm {

namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kKind = "settings database";

std::string label(const std::filesystem::path& file) { return "settings file " + file.string(); }

// Rows of a type this store does not write (or integers beyond 32 bits)
// came from elsewhere; they read as absent rather than as a wrong value.
std::optional<StoredValue> read_value(const sqlite::Statement& row, int col) {
  if (row.is_text(col)) return StoredValue{row.text(col)};
  if (!row.is_integer(col)) return std::nullopt;
  const std::int64_t v = row.integer(col);
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return StoredValue{static_cast<std::int32_t>(v)};
}

// A new store is made whole beside its place and renamed into it, so a
// first run cut short (a crash, a full disk) never leaves an empty file
// there: an empty store file is always one that lost its contents.
void create_store(const std::filesystem::path& file) {
  std::filesystem::path fresh = file;
  fresh += ".new";
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(fresh.string() + suffix, ec);
  try {
    sqlite::Database db(label(file), kKind);
    db.open(fresh.string(), true, kBusyTimeoutMs);
    db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
            "CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, value)");
  } catch (const StoreError&) {
    std::filesystem::remove(fresh, ec);
    throw;
  }
  std::filesystem::rename(fresh, file, ec);
  if (ec) {
    std::filesystem::remove(fresh, ec);
    throw StoreError(label(file) + " cannot be created (" + ec.message() + ")");
  }
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& file) {
  auto store = try_open(file);
  if (!store) throw StoreError(store.reason());
  return std::move(*store);
}

Result<std::unique_ptr<SettingsStore>> SettingsStore::try_open(const std::filesystem::path& file) try {
  const auto dir = file.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
      return Refusal{label(file) + " cannot be created: folder " + dir.string() + " could not be made (" +
                     ec.message() + ")"};
  }

  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    create_store(file);
  } else if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(file, ec) == 0 && !ec) {
    // SQLite would take it for a new database and write over it, silently.
    return Refusal{label(file) +
                   " is empty (0 bytes): its contents were lost (a copy cut short, or a full disk). It is "
                   "left as it is; restore it from a backup, or move it aside to start afresh"};
  }

  std::unique_ptr<SettingsStore> store(new SettingsStore(file));
  store->db_ = std::make_unique<sqlite::Database>(label(file), kKind);
  sqlite::Database& db = *store->db_;
  db.open(file.string(), false, kBusyTimeoutMs);

  bool has_table = false;
  // Read the schema before anything writes: this is where a foreign file is
  // told apart, and switching to WAL would rewrite its header.
  {
    sqlite::Statement schema(db,
                             "SELECT count(*), count(CASE WHEN type = 'table' AND name = 'store' THEN 1 END) "
                             "FROM sqlite_master");
    const bool row = schema.step();  // count(*) always answers
    const std::int64_t objects = row ? schema.integer(0) : 0, tables = row ? schema.integer(1) : 0;
    if (objects > 0 && tables == 0)
      return Refusal{label(file) + " is a database of another program (it has no store table)"};
    has_table = tables > 0;
  }
  // A store table without the columns this store reads is refused here, still
  // before anything writes.
  if (has_table) sqlite::Statement columns(db, "SELECT key, value FROM store LIMIT 0");

  // journal_mode answers with a row; exec discards it.
  db.exec("PRAGMA journal_mode=WAL");
  db.exec("PRAGMA synchronous=FULL");
  db.exec("CREATE TABLE IF NOT EXISTS store(key TEXT PRIMARY KEY NOT NULL, value)");

  // A table made without a unique key may hold a key more than once; the
  // newest row is the last save. (A table without rowids has unique keys.)
  std::optional<sqlite::Statement> rows;
  try {
    rows.emplace(db, "SELECT key, value FROM store ORDER BY rowid");
  } catch (const StoreError&) {
    rows.emplace(db, "SELECT key, value FROM store");
  }
  while (rows->step()) {
    if (!rows->is_text(0)) continue;
    auto value = read_value(*rows, 1);
    std::string name = rows->text(0);
    if (value)
      store->committed_.insert_or_assign(std::move(name), std::move(*value));
    else
      store->committed_.erase(name);
  }
  return store;
} catch (const StoreError& e) {
  return Refusal{e.what()};
}

SettingsStore::SettingsStore(std::filesystem::path path) : path_(std::move(path)) {}

SettingsStore::~SettingsStore() = default;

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
  try {
    // Every row of the key goes before the new one is added: a table made
    // without a unique key would otherwise keep the old rows beside it.
    sqlite::Statement insert(*db_, "INSERT INTO store(key, value) VALUES(?1, ?2)");
    sqlite::Statement erase(*db_, "DELETE FROM store WHERE key = ?1");
    sqlite::Transaction transaction(*db_);
    for (const auto& [key, value] : staged_) {
      erase.reset();
      erase.bind(1, key).run();
      if (!value) continue;
      insert.reset();
      insert.bind(1, key);
      if (const auto* text = std::get_if<std::string>(&*value))
        insert.bind(2, std::string_view(*text));
      else
        insert.bind(2, std::int64_t{std::get<std::int32_t>(*value)});
      insert.run();
    }
    transaction.commit();
  } catch (const StoreError& e) {
    if (error) *error = std::string("could not save: ") + e.what();
    return false;
  }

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
