/*
 * Gives each server test a PostgreSQL database of its own, a server in the test process and a JSON
 * client to call it. ServerTest::SetUp creates the ScratchDatabase, whose conninfo goes to a
 * TestServer, whose port goes to a Client. An empty cluster conninfo means there is no cluster:
 * SetUp then skips the test before anything is created.
 */
#include "server_fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "server/migrations.h"

namespace pm::server::test {

std::string cluster_conninfo() {
  const char* file = std::getenv("PURUMOCHI_TEST_PG");
  if (!file) return "";
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

ScratchDatabase::ScratchDatabase() : admin_(cluster_conninfo()) {
  if (admin_.empty()) return;
  std::random_device rd;
  // The leading letter lets the name stand unquoted in SQL; the random numbers keep databases in
  // one cluster apart.
  name_ = std::string("t").append(std::to_string(rd())).append(std::to_string(rd()));
  Connection c(admin_);
  // A name of digits and a letter: safe as an identifier (CREATE DATABASE takes no parameters).
  c.exec("CREATE DATABASE " + name_);
  conninfo_ = admin_;
  // 15 is the length of "dbname=postgres". The conninfo must contain exactly that text, or find()
  // gives npos and replace() throws std::out_of_range.
  conninfo_.replace(conninfo_.find("dbname=postgres"), 15, "dbname=" + name_);
}

ScratchDatabase::~ScratchDatabase() {
  if (name_.empty()) return;
  try {
    Connection c(admin_);
    // FORCE ends sessions still open on the database; PostgreSQL would otherwise refuse the drop.
    c.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (...) {
  }
}

TestServer::TestServer(const std::string& conninfo, ApiSettings api, FrontSettings front) {
  db_ = std::make_unique<Database>(conninfo, 8);
  {
    // The schema must be in place before the API is built; the lease ends with this block.
    auto c = db_->lease();
    migrate(*c);
  }
  api_ = std::make_unique<Api>(*db_, api);
  front_ = std::make_unique<HttpFront>(*api_, front);
  front_->start();
}

TestServer::~TestServer() {
  // Taken down in reverse: the front was built on *api_, and the API on *db_.
  front_.reset();
  api_.reset();
  db_.reset();
}

Client::Client(int port) : http_("127.0.0.1", port) {
  http_.set_connection_timeout(5, 0);
  http_.set_read_timeout(30, 0);
}

httplib::Headers Client::headers(const std::string& token) const {
  httplib::Headers h;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  return h;
}

namespace {
Reply to_reply(const httplib::Result& r) {
  Reply out;
  if (!r) return out;
  out.status = r->status;
  out.text = r->body;
  // With exceptions off, a body that is not JSON becomes a discarded value, for which
  // Reply::code() gives "".
  out.body = nlohmann::json::parse(r->body, nullptr, false);
  return out;
}
}  // namespace

Reply Client::get(const std::string& path, const std::string& token) { return to_reply(http_.Get(path, headers(token))); }

Reply Client::post(const std::string& path, const nlohmann::json& body, const std::string& token) {
  return post_raw(path, body.dump(), token);
}

Reply Client::post_raw(const std::string& path, const std::string& body, const std::string& token) {
  return to_reply(http_.Post(path, headers(token), body, "application/json"));
}

Reply Client::del(const std::string& path, const std::string& token) {
  return to_reply(http_.Delete(path, headers(token)));
}

Reply Client::sign_up(const std::string& name, const std::string& password) {
  return post("/v1/accounts", {{"name", name}, {"password", password}});
}

std::string Client::log_in(const std::string& name, const std::string& password, Reply* reply) {
  Reply r = post("/v1/sessions", {{"name", name}, {"password", password}});
  if (reply) *reply = r;
  return r.status == 200 ? r.body.value("token", "") : "";
}

void ServerTest::SetUp() {
  // The skip returns with database_ still null; GoogleTest then leaves out the test body, which
  // dereferences it.
  if (cluster_conninfo().empty()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest)";
  database_ = std::make_unique<ScratchDatabase>();
}

ApiSettings ServerTest::quick_settings() const {
  ApiSettings s;
  s.hash_workers = 4;
  // High enough that many calls from one loopback address pass; a test of the limit lowers it.
  s.address_limit = 100000;
  return s;
}

}  // namespace pm::server::test
