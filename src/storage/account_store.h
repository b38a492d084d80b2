// The accounts file of the local account backend: users with their password
// hashes, the recent failed log-ins of each, and a one-row session naming the
// user logged in on this device. One SQLite database; the schema version is
// kept in PRAGMA user_version.
//
// The store is only storage: it never sees a password, and the lock-out rules
// live with the backend. Every statement binds its values. A failing
// statement throws AccountStoreError with SQLite's reason (which never holds
// a bound value); a write that fails inside transaction() is rolled back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;

namespace pm {

class AccountStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StoredUser {
  std::int64_t id = 0;
  std::string name;
  std::string hash;
  // When the account was locked (DateTime micros); absent when it is not.
  std::optional<std::int64_t> locked_at;
};

class AccountStore {
 public:
  // The schema this code reads and writes.
  static constexpr int kSchemaVersion = 1;

  // Opens `file` (empty: a database in memory), creating it when absent and
  // adding the tables to a new, empty database. A file that cannot be opened
  // or written, is not a database, belongs to another program or has a newer
  // schema is left as it is: nullptr, with the reason in `reason`.
  static std::unique_ptr<AccountStore> open(const std::filesystem::path& file, std::string& reason);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  // Runs `writes` in one immediate transaction: all of them or none.
  void transaction(const std::function<void()>& writes);

  std::optional<StoredUser> find_user(std::string_view name);
  // The new user's id; nullopt when the name is taken.
  std::optional<std::int64_t> add_user(std::string_view name, std::string_view hash);
  void set_hash(std::int64_t user, std::string_view hash);

  // Records a failed log-in at `at`, forgets the user's failures outside
  // (since, at] (older ones, and any a clock that went back left in the
  // future) and returns how many remain, this one included.
  int add_failure(std::int64_t user, std::int64_t at, std::int64_t since);
  // Forgets the user's failures and lifts the lock.
  void clear_failures(std::int64_t user);
  void set_locked_at(std::int64_t user, std::int64_t at);

  // The user of the session row, if there is one and that user exists.
  std::optional<StoredUser> session_user();
  // Writes the session row (nullopt deletes it).
  void set_session(std::optional<std::int64_t> user);

 private:
  AccountStore(sqlite3* db, std::string label);

  sqlite3* db_ = nullptr;
  std::string label_;  // the file as diagnostics name it
};

}  // namespace pm
