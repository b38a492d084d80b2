// The game against a real server: the account screens, the leaderboard and
// the daily check of real engines (libcurl, a settings store in a data
// directory each, as two devices would have) talking to purumochi-server.
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "../support/recorded_visit.h"
#include "app/backends_setup.h"
#include "app/runtime.h"
#include "backends/remote_backends.h"
#include "platform/scripted_web.h"
#include "engine/engine.h"
#include "app/win_replay.h"
#include "lobby/date2.h"
#include "server/replay_queue.h"
#include "server_fixture.h"
#include "services/loginsignin.h"
#include "services/logout.h"
#include "storage/settings_store.h"

namespace pm::server::test {
namespace {

constexpr const char* kPassword = "correct horse";

// One device: a data directory that outlives its launches.
class Device {
 public:
  explicit Device(std::string server) : server_(std::move(server)) { launch(); }

  void launch() {
    engine_.reset();
    EngineSetup setup;
    setup.resources = PURUMOCHI_RESOURCE_DIR;
    setup.data_dir = dir_.path();
    setup.store = SettingsStore::open(dir_.path() / "store.sqlite3");
    setup.config.set("backend_address", server_);
    setup.config.set("date_url", server_ + "/test.php");
    WebLimits limits;
    limits.connect_timeout_ms = 2000;
    limits.total_timeout_ms = 5000;
    setup.web = make_web_transport(limits);
    app::add_backends(setup);
    engine_ = std::make_unique<Engine>(app::game_registry(), std::move(setup));
  }
  Engine& engine() { return *engine_; }

  // Runs frames (in real time: the requests are real) until `done` or 15 s.
  template <class F>
  bool frames_until(F done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      engine_->run_frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Presses a button of the account form and waits for its outcome text.
  std::string account_form(const std::string& name, const std::string& password, bool sign_up) {
    if (engine_->active_scene() != "Loginsignin") {
      EXPECT_EQ(engine_->load_scene_now("Loginsignin"), "");
    }
    auto* form = engine_->find_component<services::Loginsignin>();
    if (!form) return "no form";
    form->UserName->text = name;
    form->PassWord->text = password;
    form->Debug_Text->text = "";
    Text* status = form->Debug_Text.get();
    // A log-in leads on to another scene in the frame that shows its outcome:
    // the status text is kept alive to be read after that.
    std::shared_ptr<GameObject> keep = status->object().shared_from_this();
    sign_up ? form->Signin() : form->Login();
    EXPECT_TRUE(frames_until([&] { return !status->text.empty(); }));
    std::string said = status->text;
    engine_->run_frame(1.0f / 60);  // a scene change asked for takes place
    return said;
  }

  std::optional<std::string> user() {
    auto u = engine_->accounts().current_user();
    return u ? std::optional<std::string>(u->name) : std::nullopt;
  }

  nlohmann::json stored_scores() {
    return nlohmann::json::parse(engine_->store().get_text(kScoresKey, ""), nullptr, false);
  }

 private:
  app::TempDir dir_;
  std::string server_;
  std::unique_ptr<Engine> engine_;
};

class GameClientTest : public ServerTest {};

TEST_F(GameClientTest, TwoDevicesShareAccountsAndOneBoard) {
  TestServer server(database_->conninfo(), quick_settings());
  Device one(server.url()), two(server.url());

  EXPECT_EQ(one.account_form("Hoshi", kPassword, true), "新規登録に成功");
  EXPECT_EQ(one.user(), std::nullopt);  // signing up does not log in
  EXPECT_EQ(two.account_form("hoshi", kPassword, false), "ログインに成功");
  EXPECT_EQ(two.engine().active_scene(), "LogOut");
  EXPECT_EQ(two.user(), "Hoshi");

  two.engine().leaderboard().keep_score(5, 0);
  ASSERT_TRUE(two.frames_until([&] { return two.stored_scores()["0"].value("sent", -1.0) == 5.0; }));

  EXPECT_EQ(one.account_form("Tsuki", kPassword, true), "新規登録に成功");
  EXPECT_EQ(one.account_form("Tsuki", kPassword, false), "ログインに成功");
  one.engine().leaderboard().report_score_and_show(2, 0);
  auto row = [&](const char* name) {
    GameObject* o = one.engine().find(name);
    return o && o->get<Text>() ? o->get<Text>()->text : std::string("?");
  };
  ASSERT_TRUE(one.frames_until([&] { return !row("RankRow2").empty(); }));
  EXPECT_EQ(row("RankRow1"), "1位  Hoshi  5個");
  EXPECT_EQ(row("RankRow2"), "2位  Tsuki  2個  (あなた)");
  EXPECT_EQ(row("RankRow3"), "");

  // A new launch stays logged in; a session the server has ended is let go.
  two.launch();
  EXPECT_EQ(two.user(), "Hoshi");
  {
    auto db = server.db().lease();
    db->exec("DELETE FROM sessions WHERE account_id = (SELECT id FROM accounts WHERE name = 'Tsuki')");
  }
  one.launch();
  EXPECT_EQ(one.user(), "Tsuki");  // until the server has answered
  EXPECT_TRUE(one.frames_until([&] { return !one.user(); }));
  EXPECT_EQ(one.engine().log().count("the stored session is no longer valid"), 1);
  EXPECT_EQ(two.user(), "Hoshi");
}

TEST_F(GameClientTest, DeletingTheAccountFromTheGameLeavesNothingBehind) {
  TestServer server(database_->conninfo(), quick_settings());
  Device device(server.url());
  ASSERT_EQ(device.account_form("Yuki", kPassword, true), "新規登録に成功");
  ASSERT_EQ(device.account_form("Yuki", kPassword, false), "ログインに成功");
  device.engine().leaderboard().keep_score(7, 0);
  ASSERT_TRUE(device.frames_until([&] { return device.stored_scores()["0"].value("sent", -1.0) == 7.0; }));
  const std::string token =
      nlohmann::json::parse(device.engine().store().get_text(kSessionKey, "")).value("token", "");
  ASSERT_FALSE(token.empty());

  ASSERT_EQ(device.engine().active_scene(), "LogOut");
  auto* screen = device.engine().find_component<services::Logout>();
  ASSERT_NE(screen, nullptr);
  screen->Delete_account();
  screen->Delete_confirmed();
  ASSERT_TRUE(device.frames_until([&] { return device.engine().active_scene() == "Loginsignin"; }));
  EXPECT_EQ(device.user(), std::nullopt);
  EXPECT_EQ(device.engine().store().get_text(kSessionKey, "<none>"), "<none>");  // neither token nor name kept
  EXPECT_EQ(device.engine().log().count("アカウントを削除しました"), 1);

  Client c(server.port());
  EXPECT_EQ(c.get("/v1/me", token).status, 401);
  EXPECT_TRUE(c.get("/v1/boards/0").body["entries"].empty());
  EXPECT_EQ(c.sign_up("yuki", kPassword).status, 201);  // the name is free again
  device.launch();
  EXPECT_EQ(device.user(), std::nullopt);
}

TEST_F(GameClientTest, AServerThatIsDownLosesNothing) {
  auto server = std::make_unique<TestServer>(database_->conninfo(), quick_settings());
  const int port = server->port();
  const std::string url = server->url();
  Device device(url);
  ASSERT_EQ(device.account_form("Sora", kPassword, true), "新規登録に成功");
  ASSERT_EQ(device.account_form("Sora", kPassword, false), "ログインに成功");
  server.reset();

  // Offline: the score waits in the store, the form says why it failed, and
  // the player stays logged in.
  device.engine().leaderboard().keep_score(7, 0);
  ASSERT_TRUE(device.frames_until([&] { return device.engine().log().count("was not sent (kept for later)") > 0; }));
  EXPECT_EQ(device.stored_scores()["0"].value("wanted", -1.0), 7.0);
  EXPECT_FALSE(device.stored_scores()["0"].contains("sent"));
  EXPECT_EQ(device.account_form("Sora", kPassword, false), "ログインに失敗: サーバーに接続できません。通信状況を確認してください");
  EXPECT_EQ(device.account_form("Umi", kPassword, true), "新規登録に失敗: サーバーに接続できません。通信状況を確認してください");
  EXPECT_EQ(device.user(), "Sora");

  // The next launch, with the server back, sends it.
  FrontSettings same_port;
  same_port.port = port;
  server = std::make_unique<TestServer>(database_->conninfo(), quick_settings(), same_port);
  device.launch();
  ASSERT_TRUE(device.frames_until([&] { return device.stored_scores()["0"].value("sent", -1.0) == 7.0; }));
  auto db = server->db().lease();
  Rows best = db->exec("SELECT s.score FROM scores s JOIN accounts a ON a.id = s.account_id WHERE a.name = 'Sora'");
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best.number(0, 0), 7.0);
  EXPECT_EQ(device.user(), "Sora");
}

TEST_F(GameClientTest, AWinsReplayWaitsForASessionAndCountsOnceVerified) {
  ApiSettings checked = quick_settings();
  checked.checked_boards = {0};
  TestServer server(database_->conninfo(), checked);
  Device device(server.url());
  const std::string win = app::write_replay(pm::test::recorded_win(pm::test::recorded_visit()));
  // Logged out, the win's replay and the score are kept, across a launch too.
  device.engine().leaderboard().keep_win_replay(0, win);
  device.engine().leaderboard().keep_score(1, 0);
  device.launch();
  auto waiting = [&] {
    auto j = nlohmann::json::parse(device.engine().store().get_text(kWinReplaysKey, ""), nullptr, false);
    return j.is_object() && j.contains("0") ? j["0"].size() : 0u;
  };
  EXPECT_EQ(waiting(), 1u);

  ASSERT_EQ(device.account_form("Hana", kPassword, true), "新規登録に成功");
  ASSERT_EQ(device.account_form("Hana", kPassword, false), "ログインに成功");
  device.engine().leaderboard().keep_score(1, 0);
  ASSERT_TRUE(device.frames_until([&] { return waiting() == 0; }));
  EXPECT_EQ(device.stored_scores()["0"].value("sent", -1.0), 1.0);

  Client c(server.port());
  EXPECT_EQ(c.get("/v1/boards/0").body["entries"][0]["score"], 0.0);  // not verified yet
  ProcessVerifier verifier(PURUMOCHI_VERIFY, std::chrono::seconds(20));
  {
    auto db = server.db().lease();
    EXPECT_EQ(verify_next(*db, verifier, {}), Took::one);
  }
  Reply board = c.get("/v1/boards/0");
  EXPECT_EQ(board.body["entries"][0]["name"], "Hana");
  EXPECT_EQ(board.body["entries"][0]["score"], 1.0);
}

TEST_F(GameClientTest, TheDailyCheckTakesTheServersDay) {
  TestServer server(database_->conninfo(), quick_settings());
  Client http(server.port());
  Device device(server.url());
  const std::string before = http.get("/test.php").text;
  ASSERT_EQ(app::boot(device.engine()), "");
  auto* check = device.engine().find_component<lobby::date2>();
  ASSERT_NE(check, nullptr);
  ASSERT_TRUE(device.frames_until([&] { return !check->hajime; }));
  const std::string after = http.get("/test.php").text;
  // The endpoint's 20:00 starts the next bonus day.
  auto day = [](const std::string& text) {
    CivilTime c = parse_date_time(text).value().plus_hours(4).civil();
    return c.year * 10000 + c.month * 100 + c.day;
  };
  const int stored = device.engine().store().get_int("LastGetDate", 0);
  EXPECT_TRUE(stored == day(before) || stored == day(after)) << stored << " " << before << " " << after;
  EXPECT_EQ(device.engine().log().count("daily check: the date request failed"), 0);
}

}  // namespace
}  // namespace pm::server::test
