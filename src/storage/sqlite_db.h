// The one way the game talks to SQLite, for the files it keeps there (the
// settings store, the accounts): a connection closed on every way out,
// prepared statements that bind their values (no value is ever written into
// SQL text) and are finalised with their scope, and transactions rolled back
// unless committed. Every failure throws StoreError, worded for the player:
// "<file> <what went wrong> (<SQLite's own message>)", e.g. "settings file
// /x/store.sqlite3 is not a settings database (file is not a database)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/store_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pm::sqlite {

class Database {
 public:
  // `label` names the file in messages ("settings file /x/store.sqlite3");
  // `kind` says what it should be ("settings database").
  Database(std::string label, const char* kind) : label_(std::move(label)), kind_(kind) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens `where` (a path, or ":memory:") for reading and writing, creating
  // it when `create`; extended result codes, and `busy_ms` of waiting on a
  // lock. SQLite falls back to read-only, quietly, when the file cannot be
  // written: that fails too.
  void open(const std::string& where, bool create, int busy_ms);
  void exec(const char* sql);
  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;
  bool in_transaction() const;
  const std::string& label() const { return label_; }
  sqlite3* handle() const { return db_; }

  // The message for `code`, from this connection's own message when
  // `with_handle` (SQLite's text for the code otherwise).
  std::string failure(int code, bool with_handle = true) const;
  [[noreturn]] void fail(int code, bool with_handle = true) const;

 private:
  std::string label_;
  const char* kind_;
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(Database& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  // True while there is a row to read.
  bool step();
  void run();
  // Ready to bind and step again.
  void reset();

  bool is_null(int col) const;
  bool is_text(int col) const;
  bool is_integer(int col) const;
  std::int64_t integer(int col) const;
  std::string text(int col) const;

 private:
  void check(int rc) const;
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE; rolled back when left without commit().
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace pm::sqlite
