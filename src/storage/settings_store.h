// The player's settings store: a key-value store of texts and 32-bit integers,
// kept in one SQLite database file.
//
// Writes are staged in memory; save() commits every staged write in one
// transaction with full durability (WAL journal, synchronous=FULL), so after a
// crash the file holds either the last completed save or the one in flight.
// A key holds one type at a time: reading it as the other type returns the
// default. Reads see staged writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "storage/store_error.h"

namespace pm {

namespace sqlite {
class Database;
}

using StoredValue = std::variant<std::string, std::int32_t>;

class SettingsStore {
 public:
  // Opens the store in `file`, creating the file (and its directory) when
  // absent. A file that cannot be opened or written, is not a database,
  // belongs to another program or is empty is left as it is: refused, the
  // reason naming the file.
  static Result<std::unique_ptr<SettingsStore>> try_open(const std::filesystem::path& file);
  // The same for a host that cannot start without its store: the refusal
  // is thrown as StoreError.
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  std::string get_text(std::string_view key, std::string_view fallback) const;
  std::int32_t get_int(std::string_view key, std::int32_t fallback) const;
  void set_text(std::string_view key, std::string_view value);
  void set_int(std::string_view key, std::int32_t value);
  void remove(std::string_view key);

  // Commits every staged write durably. On failure returns false, fills
  // `error` (naming the file) and keeps the staged writes for the next save.
  bool save(std::string* error = nullptr);
  bool has_unsaved() const { return !staged_.empty(); }
  // Transactions committed since the store was opened (each one durable: fsync).
  std::uint64_t commits() const { return commits_; }

  // What the file holds as of the last completed save (absent: nullopt).
  std::optional<StoredValue> committed(std::string_view key) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit SettingsStore(std::filesystem::path path);
  const StoredValue* current(std::string_view key) const;
  void stage(std::string_view key, std::optional<StoredValue> value);

  std::filesystem::path path_;
  std::unique_ptr<sqlite::Database> db_;
  std::map<std::string, StoredValue, std::less<>> committed_;
  // A staged entry without a value is a staged removal.
  std::map<std::string, std::optional<StoredValue>, std::less<>> staged_;
  std::uint64_t commits_ = 0;
};

}  // namespace pm
