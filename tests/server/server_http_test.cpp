// The HTTP front against hostile and unusual clients: other origins, bodies
// in every framing, slow and idle connections, forged proxy headers.
#include "server_fixture.h"

namespace pm::server::test {
namespace {

class ServerHttpTest : public ServerTest {
 protected:
  FrontSettings front_with(std::vector<std::string> origins) {
    FrontSettings f = TestServer::any_port();
    f.allowed_origins = std::move(origins);
    return f;
  }
};

TEST_F(ServerHttpTest, OnlyListedOriginsMayCallAndNoneWithCookies) {
  TestServer server(database_->conninfo(), quick_settings(), front_with({"https://game.example.org"}));
  httplib::Client http("127.0.0.1", server.port());
  const std::string allowed = "https://game.example.org", other = "https://evil.example.net";

  auto preflight = [&](const std::string& origin, const std::string& path) {
    return http.Options(path, {{"Origin", origin},
                               {"Access-Control-Request-Method", "DELETE"},
                               {"Access-Control-Request-Headers", "authorization, content-type"}});
  };
  for (const char* path : {"/v1/me", "/v1/sessions", "/v1/boards/0"}) {
    auto ok = preflight(allowed, path);
    ASSERT_TRUE(ok) << path;
    EXPECT_EQ(ok->status, 204) << path;
    EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), allowed);
    EXPECT_NE(ok->get_header_value("Access-Control-Allow-Methods").find("DELETE"), std::string::npos);
    EXPECT_NE(ok->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
    EXPECT_FALSE(ok->has_header("Access-Control-Allow-Credentials"));

    auto refused = preflight(other, path);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin"));
  }

  // Real requests: the allowed origin may read them, success or error; another may not.
  struct Case {
    std::string origin;
    std::string path;
    int status;
    bool readable;
  };
  const Case cases[] = {
      {allowed, "/healthz", 200, true},
      {allowed, "/v1/me", 401, true},
      {allowed, "/nowhere", 404, true},
      {other, "/healthz", 200, false},
      {other, "/v1/me", 401, false},
  };
  for (const Case& c : cases) {
    auto r = http.Get(c.path, {{"Origin", c.origin}});
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->has_header("Access-Control-Allow-Origin"), c.readable) << c.origin << c.path;
    if (c.readable) {
      EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.origin);
    }
    EXPECT_EQ(r->get_header_value("Vary"), "Origin");
  }
  // A reply the HTTP layer makes itself (a body over the limit) is readable too.
  auto big = http.Post("/v1/accounts", {{"Origin", allowed}}, std::string(20000, 'x'), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(big->get_header_value("Access-Control-Allow-Origin"), allowed);

  // A plain OPTIONS (no preflight) is still a method the API does not have.
  auto plain = http.Options("/v1/me");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 405);
}

TEST_F(ServerHttpTest, WithoutAListNoPageMayCallAndAStarLetsEveryPage) {
  TestServer closed(database_->conninfo(), quick_settings());
  TestServer open(database_->conninfo(), quick_settings(), front_with({"*"}));
  httplib::Client to_closed("127.0.0.1", closed.port()), to_open("127.0.0.1", open.port());
  const httplib::Headers ask = {{"Origin", "http://127.0.0.1:8080"}, {"Access-Control-Request-Method", "GET"}};
  auto no = to_closed.Options("/healthz", ask);
  ASSERT_TRUE(no);
  EXPECT_EQ(no->status, 403);
  EXPECT_FALSE(no->has_header("Access-Control-Allow-Origin"));
  auto yes = to_open.Options("/healthz", ask);
  ASSERT_TRUE(yes);
  EXPECT_EQ(yes->status, 204);
  EXPECT_EQ(yes->get_header_value("Access-Control-Allow-Origin"), "*");
}

}  // namespace
}  // namespace pm::server::test
