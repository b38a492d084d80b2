// The accounts file of the local account backend: users with their password
// hashes, the recent failed log-ins and the lock-outs by the name tried
// (whether or not an account has it), and a one-row session naming the user
// logged in on this device. One SQLite database; the schema version is kept
// in PRAGMA user_version, and a file of an older schema is brought up to date
// when it is opened.
//
// The store is only storage: it never sees a password, and the lock-out rules
// live with the backend. Every statement binds its values. A failing
// statement throws StoreError with SQLite's reason (which never holds a bound
// value); a write that fails inside transaction() is rolled back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "storage/store_error.h"

namespace pm {

namespace sqlite {
class Database;
}

struct StoredUser {
  std::int64_t id = 0;
  std::string name;
  std::string hash;
};

class AccountStore {
 public:
  // The schema this code reads and writes.
  static constexpr int kSchemaVersion = 2;

  // Opens `file` (empty: a database in memory), creating it when absent and
  // adding the tables to a new, empty database. A file that cannot be opened
  // or written, is not a database, belongs to another program or has a newer
  // schema is left as it is: refused, the reason naming the file.
  static Result<std::unique_ptr<AccountStore>> try_open(const std::filesystem::path& file);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  // Runs `writes` in one immediate transaction: all of them or none.
  void transaction(const std::function<void()>& writes);

  std::optional<StoredUser> find_user(std::string_view name);
  // The new user's id; nullopt when the name is taken.
  std::optional<std::int64_t> add_user(std::string_view name, std::string_view hash);
  void set_hash(std::int64_t user, std::string_view hash);

  // Failed log-ins and lock-outs are kept by the name that was tried, so
  // that a name nobody has is counted and locked like one that exists.
  //
  // Records a failed log-in of `name` at `at`, forgets every failure outside
  // (since, at] (older ones, and any a clock that went back left in the
  // future, whatever the name) and returns how many of `name` remain, this
  // one included.
  int add_failure(std::string_view name, std::int64_t at, std::int64_t since);
  // Forgets the failures of `name` and lifts its lock.
  void clear_failures(std::string_view name);
  // When `name` was locked (DateTime micros); nullopt when it is not.
  std::optional<std::int64_t> locked_at(std::string_view name);
  void set_locked_at(std::string_view name, std::int64_t at);
  // Forgets the locks made at or before `at` (they are over).
  void forget_locks_until(std::int64_t at);

  // The user of the session row, if there is one and that user exists.
  std::optional<StoredUser> session_user();
  // Writes the session row (nullopt deletes it).
  void set_session(std::optional<std::int64_t> user);
  // Removes a user and any session of theirs; the name is free again.
  void delete_user(std::int64_t user);

 private:
  explicit AccountStore(std::unique_ptr<sqlite::Database> db);

  std::unique_ptr<sqlite::Database> db_;
};

}  // namespace pm
