#include "server/database.h"

#include <libpq-fe.h>
#include <poll.h>

namespace pm::server {

struct Connection::Handle {
  PGconn* conn = nullptr;
  // libpq wants PQfinish even after a failed connect. The Connection constructor can throw because
  // handle_ is already built by then, so this still runs.
  ~Handle() {
    if (conn) PQfinish(conn);
  }
};

namespace {

std::string one_line(const char* text) {
  // Trailing newlines go first, so "a\nb\n" becomes "a b" with no space at the end; null gives "".
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

}  // namespace

Connection::Connection(const std::string& conninfo) : handle_(std::make_unique<Handle>()) {
  handle_->conn = PQconnectdb(conninfo.c_str());
  if (PQstatus(handle_->conn) != CONNECTION_OK)
    throw DbError("cannot connect to PostgreSQL: " + one_line(PQerrorMessage(handle_->conn)), "");
  // NOTICEs ("already exists, skipping") are not for the operator's terminal.
  PQsetNoticeProcessor(handle_->conn, [](void*, const char*) {}, nullptr);
}

// Defined here because unique_ptr needs the complete Handle to delete it.
Connection::~Connection() = default;

bool Connection::usable() {
  PGconn* c = handle_->conn;
  if (PQstatus(c) == CONNECTION_OK) {
    // An idle connection has nothing to read. Anything there is the server
    // saying goodbye (a restart, a terminated backend) or the end of the
    // stream: libpq would only notice on the next statement, and fail it.
    pollfd p{PQsocket(c), POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return true;
  }
  PQreset(c);
  return PQstatus(c) == CONNECTION_OK;
}

Rows Connection::exec(const std::string& sql, const std::vector<Param>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // The pointers borrow from params, which outlives the call; a null pointer binds SQL NULL.
  for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
  PGresult* r = PQexecParams(handle_->conn, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                             nullptr, nullptr, 0);
  std::unique_ptr<PGresult, decltype(&PQclear)> result(r, &PQclear);
  const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    throw DbError(one_line(r ? PQresultErrorMessage(r) : PQerrorMessage(handle_->conn)), state ? state : "");
  }
  Rows rows;
  const int n = PQntuples(r), cols = PQnfields(r);
  // A command that returns no rows has zero tuples, so the result is empty.
  rows.raw().resize(n);
  for (int i = 0; i < n; ++i) {
    auto& row = rows.raw()[i];
    row.reserve(cols);
    for (int j = 0; j < cols; ++j) {
      if (PQgetisnull(r, i, j)) row.emplace_back(std::nullopt);
      else row.emplace_back(std::string(PQgetvalue(r, i, j), PQgetlength(r, i, j)));
    }
  }
  return rows;
}

// PQexec accepts several statements, which PQexecParams refuses. It stops at the first failure and
// returns only the last result, so rows are dropped here.
void Connection::exec_script(const std::string& sql) {
  std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(handle_->conn, sql.c_str()), &PQclear);
  PGresult* r = result.get();
  const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    throw DbError(one_line(r ? PQresultErrorMessage(r) : PQerrorMessage(handle_->conn)), state ? state : "");
  }
}

Database::Database(std::string conninfo, std::size_t size) : conninfo_(std::move(conninfo)) {
  // With an empty pool lease() would wait for ever.
  if (size == 0) size = 1;
  for (std::size_t i = 0; i < size; ++i) idle_.push_back(std::make_unique<Connection>(conninfo_));
}

Database::~Database() = default;

Database::Lease::~Lease() {
  // A moved-from lease holds null and returns nothing.
  if (c_) db_->give_back(std::move(c_));
}

Database::Lease Database::lease() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return !idle_.empty(); });
  std::unique_ptr<Connection> c = std::move(idle_.back());
  idle_.pop_back();
  // A reset can block on the network, so it runs outside the lock and other threads can still
  // lease and return connections.
  lock.unlock();
  // A connection lost (a database restart) is reset; if that fails the
  // statement fails and says so, and the next lease tries again.
  c->usable();
  return Lease(*this, std::move(c));
}

void Database::give_back(std::unique_ptr<Connection> c) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
  }
  freed_.notify_one();
}

}  // namespace pm::server
