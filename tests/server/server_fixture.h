// Real servers on a real PostgreSQL for the tests: each test gets a database
// of its own in the cluster that CTest starts (PURUMOCHI_TEST_PG names its
// conninfo file), and servers in-process on free loopback ports.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/api.h"
#include "server/database.h"
#include "server/http_front.h"

namespace pm::server::test {

// The cluster's connection string, or "" when the tests run outside CTest.
std::string cluster_conninfo();

// A database that lives as long as the object.
class ScratchDatabase {
 public:
  ScratchDatabase();
  ~ScratchDatabase();
  const std::string& conninfo() const { return conninfo_; }
  bool ready() const { return !name_.empty(); }

 private:
  std::string admin_, name_, conninfo_;
};

// One server process: its own pool, API and HTTP front, on a free port
// unless `front` names one.
class TestServer {
 public:
  explicit TestServer(const std::string& conninfo, ApiSettings api = {}, FrontSettings front = any_port());
  static FrontSettings any_port() {
    FrontSettings f;
    f.port = 0;
    return f;
  }
  ~TestServer();
  std::string url() const { return front_->base_url(); }
  int port() const { return front_->port(); }
  Database& db() { return *db_; }
  Api& api() { return *api_; }

 private:
  std::unique_ptr<Database> db_;
  std::unique_ptr<Api> api_;
  std::unique_ptr<HttpFront> front_;
};

struct Reply {
  int status = 0;  // 0: no reply
  nlohmann::json body;
  std::string text;
  std::string code() const {
    return body.is_object() && body.contains("error") ? body["error"].value("code", "") : "";
  }
};

// A small HTTP client for one server.
class Client {
 public:
  explicit Client(int port);
  Reply get(const std::string& path, const std::string& token = "");
  Reply post(const std::string& path, const nlohmann::json& body, const std::string& token = "");
  Reply post_raw(const std::string& path, const std::string& body, const std::string& token = "");
  Reply del(const std::string& path, const std::string& token = "");
  Reply sign_up(const std::string& name, const std::string& password);
  // The token, or "" when the log-in failed.
  std::string log_in(const std::string& name, const std::string& password, Reply* reply = nullptr);

 private:
  httplib::Headers headers(const std::string& token) const;
  httplib::Client http_;
};

// Skips the test when no cluster is running (the binary run by hand).
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  ApiSettings quick_settings() const;  // one hash worker, a generous address limit
  std::unique_ptr<ScratchDatabase> database_;
};

}  // namespace pm::server::test
