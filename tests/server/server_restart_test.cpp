// A database restart under a running server, on a cluster of the test's own
// (the shared one serves other tests at the same time).
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "server/migrations.h"
#include "server_fixture.h"

namespace pm::server::test {
namespace {

class OwnCluster {
 public:
  OwnCluster() : dir_("/tmp/pm-restart-" + std::to_string(::getpid())) { ok_ = run("start"); }
  ~OwnCluster() { run("remove"); }
  bool run(const std::string& what) {
    const std::string cmd = std::string(PURUMOCHI_TEST_DIR) + "/../scripts/pg-cluster " + what + " " + dir_ + " >/dev/null";
    return std::system(cmd.c_str()) == 0;
  }
  bool ok() const { return ok_; }
  std::string conninfo() const {
    std::ifstream in(dir_ + "/conninfo");
    std::string line;
    std::getline(in, line);
    return line;
  }

 private:
  std::string dir_;
  bool ok_ = false;
};

// Statuses of `n` concurrent reads, so every pooled connection is used.
std::vector<int> concurrent_reads(int port, int n, const std::string& token) {
  std::vector<int> statuses(static_cast<std::size_t>(n));
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      Client c(port);
      statuses[static_cast<std::size_t>(i)] = (i % 2 ? c.get("/healthz") : c.get("/v1/me", token)).status;
    });
  for (auto& t : threads) t.join();
  return statuses;
}

TEST(ServerRestart, NoErrorOnceTheDatabaseIsBack) {
  if (cluster_conninfo().empty()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest)";
  OwnCluster cluster;
  ASSERT_TRUE(cluster.ok());
  ApiSettings settings;
  settings.hash_workers = 2;
  TestServer server(cluster.conninfo(), settings);
  Client c(server.port());
  ASSERT_EQ(c.sign_up("Mame", "correct horse").status, 201);
  const std::string token = c.log_in("Mame", "correct horse");
  ASSERT_FALSE(token.empty());
  for (int status : concurrent_reads(server.port(), 40, token)) ASSERT_EQ(status, 200);

  ASSERT_TRUE(cluster.run("stop"));
  EXPECT_EQ(c.get("/healthz").status, 503);  // while it is down, it says so
  ASSERT_TRUE(cluster.run("start"));

  // Every pooled connection went stale with the restart; none may cost a request.
  for (int status : concurrent_reads(server.port(), 40, token)) EXPECT_EQ(status, 200);
  EXPECT_EQ(c.post("/v1/boards/0/scores", {{"score", 3}}, token).status, 200);
  EXPECT_FALSE(c.log_in("mame", "correct horse").empty());
  EXPECT_NO_THROW(server.api().sweep());
}

}  // namespace
}  // namespace pm::server::test
