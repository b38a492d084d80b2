// The game's side of the board the server checks: the replays of wins wait
// in the store and go with the score sends, as many as fit in one, and are
// let go once the server has them; one the server refuses for its size or
// form is let go rather than sent for ever, while a server that is down keeps
// them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "backends/remote_backends.h"
#include "device/web.h"
#include "storage/settings_store.h"

namespace {

using namespace pm;

class Device {
 public:
  Device() {
    store_ = SettingsStore::open(dir_.path() / "store.sqlite3");
    const nlohmann::json session = {{"server", "http://board.test"}, {"token", "t0ken"}, {"id", "1"}, {"name", "Mochi"}};
    store_->set_text(kSessionKey, session.dump());
    web.set_reply(R"({"board": 0, "best": 0, "rank": 1, "improved": false})");
    RemoteSetup setup;
    setup.address = "http://board.test";
    setup.web = &web;
    setup.store = store_.get();
    setup.log = [this](const std::string& line) { log.push_back(line); };
    setup.clock = [this] { return now; };
    backends_ = make_remote_backends(setup);
  }
  Leaderboard& board() { return *backends_.leaderboard; }
  SettingsStore& store() { return *store_; }
  void settle() {
    for (int i = 0; i < 20; ++i) {
      web.poll();
      board().poll();
    }
  }
  // The score submits made so far, their bodies.
  std::vector<nlohmann::json> submits() const {
    std::vector<nlohmann::json> out;
    for (const WebCall& c : web.calls())
      if (c.method == "POST" && c.url.ends_with("/scores")) out.push_back(nlohmann::json::parse(c.body));
    return out;
  }
  std::size_t kept_replays() const {
    auto j = nlohmann::json::parse(store_->get_text(kWinReplaysKey, ""), nullptr, false);
    return j.is_object() && j.contains("0") ? j["0"].size() : 0;
  }

  ScriptedWeb web;
  std::vector<std::string> log;
  double now = 0;

 private:
  app::TempDir dir_;
  std::unique_ptr<SettingsStore> store_;
  RemoteBackends backends_;
};

std::string replay_of(std::size_t bytes, char fill) { return "purumochi-replay 1\n" + std::string(bytes, fill); }

TEST(RemoteLeaderboardReplays, GoWithTheScoreAsManyAsFitAndAreLetGoOnceTaken) {
  Device d;
  for (char c : {'a', 'b', 'c'}) d.board().keep_win_replay(0, replay_of(25 * 1024, c));
  EXPECT_EQ(d.kept_replays(), 3u);
  d.board().keep_score(3, 0);
  d.settle();
  const auto sent = d.submits();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0]["score"], 3.0);
  ASSERT_EQ(sent[0]["replays"].size(), 2u);  // two of 25 KiB fit in one submit, three do not
  EXPECT_EQ(sent[0]["replays"][0].get<std::string>().back(), 'a');
  ASSERT_EQ(sent[1]["replays"].size(), 1u);
  EXPECT_EQ(sent[1]["replays"][0].get<std::string>().back(), 'c');
  for (const auto& body : sent) EXPECT_LE(body.dump().size(), kSubmitReplayBytes);
  EXPECT_EQ(d.kept_replays(), 0u);
  // Nothing left to send: the same score does not go again.
  d.board().keep_score(3, 0);
  d.settle();
  EXPECT_EQ(d.submits().size(), sent.size());
}

TEST(RemoteLeaderboardReplays, ARefusedOneIsLetGoAndADownServerKeepsThem) {
  Device d;
  d.web.set_status(503);
  d.board().keep_win_replay(0, replay_of(100, 'a'));
  d.board().keep_score(1, 0);
  d.settle();
  EXPECT_EQ(d.kept_replays(), 1u);  // the server is down: kept for later

  d.web.set_status(400);
  d.web.set_reply(R"({"error": {"code": "invalid_replay", "message": "…"}})");
  d.now += 60;
  d.settle();
  EXPECT_EQ(d.kept_replays(), 0u);
  const auto sent = d.submits();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_TRUE(sent.back().contains("score"));
  EXPECT_FALSE(sent.back().contains("replays"));  // the score went again at once, without it
  EXPECT_TRUE(std::any_of(d.log.begin(), d.log.end(), [](const std::string& l) {
    return l.find("refused 1 replays") != std::string::npos;
  }));

  // While they cannot go, at most 512 KiB are kept, the oldest let go first.
  for (int i = 0; i < 11; ++i) d.board().keep_win_replay(1, replay_of(50 * 1024, static_cast<char>('a' + i)));
  auto kept = nlohmann::json::parse(d.store().get_text(kWinReplaysKey, ""))["1"];
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept[0].get<std::string>().back(), 'b');

  // One that could never fit in a submit is not kept at all.
  d.board().keep_win_replay(0, replay_of(kSubmitReplayBytes, 'z'));
  EXPECT_EQ(d.kept_replays(), 0u);
  EXPECT_NE(d.log.back().find("too large to send"), std::string::npos);
}

}  // namespace
