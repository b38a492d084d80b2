// PostgreSQL through libpq: a fixed pool of connections shared by the
// request threads. Every statement goes through exec(), which binds its
// parameters (PQexecParams): no value ever becomes part of the SQL text.
//
// A connection is checked each time it is leased (without a round trip) and
// reset when the server has closed it, so a database restart costs at most
// the statements in flight, not the requests that come after it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pm::server {

// A failed statement or connection. `sqlstate` is PostgreSQL's five-letter
// code ("23505" a unique violation), empty when the connection failed.
class DbError : public std::runtime_error {
 public:
  DbError(const std::string& message, std::string sqlstate)
      : std::runtime_error(message), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }
  bool unique_violation() const { return sqlstate_ == "23505"; }
  // The connection failed or the server is shutting it down: the statement
  // may be retried on another connection.
  bool connection_lost() const {
    return sqlstate_.empty() || sqlstate_.rfind("08", 0) == 0 || sqlstate_ == "57P01" || sqlstate_ == "57P02" ||
           sqlstate_ == "57P03";
  }

 private:
  std::string sqlstate_;
};

// Rows of text values, as libpq returns them.
class Rows {
 public:
  std::size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  // Column `col` of row `row`; nullopt for SQL NULL.
  const std::optional<std::string>& at(std::size_t row, std::size_t col) const { return values_.at(row).at(col); }
  // The text of a column that is never NULL ("" if it is).
  std::string text(std::size_t row, std::size_t col) const { return at(row, col).value_or(""); }
  long long integer(std::size_t row, std::size_t col) const { return std::stoll(text(row, col)); }
  double number(std::size_t row, std::size_t col) const { return std::stod(text(row, col)); }

  std::vector<std::vector<std::optional<std::string>>>& raw() { return values_; }

 private:
  std::vector<std::vector<std::optional<std::string>>> values_;
};

using Param = std::optional<std::string>;  // nullopt binds NULL

class Connection {
 public:
  explicit Connection(const std::string& conninfo);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement with its parameters bound as $1, $2, ...; throws DbError.
  Rows exec(const std::string& sql, const std::vector<Param>& params = {});
  // Runs constant SQL of several statements (schema steps); never give it a value.
  void exec_script(const std::string& sql);
  // Whether the connection is up; resets it once when it is not, or when the
  // server has closed its end.
  bool usable();

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

class Database {
 public:
  // Opens `size` connections; throws DbError when the first cannot be made.
  Database(std::string conninfo, std::size_t size);
  ~Database();

  // A connection held for the lifetime of the lease, back in the pool after.
  class Lease {
   public:
    Lease(Database& db, std::unique_ptr<Connection> c) : db_(&db), c_(std::move(c)) {}
    Lease(Lease&&) = default;
    ~Lease();
    Connection* operator->() { return c_.get(); }
    Connection& operator*() { return *c_; }

   private:
    Database* db_;
    std::unique_ptr<Connection> c_;
  };
  Lease lease();

 private:
  friend class Lease;
  void give_back(std::unique_ptr<Connection> c);

  std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

// Runs `fn` inside BEGIN ... COMMIT on one connection; rolls back on any exception.
template <class F>
auto in_transaction(Connection& c, F&& fn) {
  c.exec("BEGIN");
  try {
    if constexpr (std::is_void_v<decltype(fn(c))>) {
      fn(c);
      c.exec("COMMIT");
    } else {
      auto result = fn(c);
      c.exec("COMMIT");
      return result;
    }
  } catch (...) {
    try {
      c.exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

}  // namespace pm::server
