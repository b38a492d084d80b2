// The replay a game sends for a visit's wins, and what its re-simulation
// makes of it: the cut keeps the plays up to the last win and still checks,
// the wins counted are the prizes the chute counted, and what a player's game
// cannot have written is refused before it runs.
#include <gtest/gtest.h>

#include "../support/recorded_visit.h"
#include "app/win_check.h"
#include "app/win_replay.h"

namespace {

using namespace pm;

app::WinCheck check(const app::Replay& r) { return app::check_wins(app::write_replay(r), app::default_resources()); }

TEST(WinReplay, IsCutAfterTheLastWinAndStillChecks) {
  const app::Replay visit = test::recorded_visit();
  ASSERT_EQ(visit.plays.size(), static_cast<std::size_t>(test::kVisitPlays));
  auto cut = app::cut_to_wins(visit);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->plays.size(), static_cast<std::size_t>(test::kWinningPlay));
  EXPECT_EQ(cut->end, cut->frame_total());
  EXPECT_LT(app::write_replay(*cut).size(), app::write_replay(visit).size());
  const app::WinCheck w = check(*cut);
  EXPECT_TRUE(w.verified) << w.reason;
  EXPECT_EQ(w.plays, test::kWinningPlay);
  EXPECT_EQ(w.wins, 1);
  // The whole visit holds the same one win; the plays before it none.
  EXPECT_EQ(check(visit).wins, 1);
  const app::Replay misses = app::cut_after_play(visit, test::kWinningPlay - 1);
  EXPECT_FALSE(app::cut_to_wins(misses));
  const app::WinCheck none = check(misses);
  EXPECT_TRUE(none.verified) << none.reason;
  EXPECT_EQ(none.wins, 0);
}

TEST(WinReplay, WhatAPlayersGameCannotHaveWrittenIsRefused) {
  const app::Replay win = test::recorded_win(test::recorded_visit());
  const std::string text = app::write_replay(win);
  struct Case {
    const char* what;
    std::string text;
    const char* reason;  // a part of the refusal
  };
  auto edited = [&](auto edit) {
    app::Replay r = win;
    edit(r);
    return app::write_replay(r);
  };
  const Case cases[] = {
      {"a value set by hand", edited([](app::Replay& r) {
         r.events.insert(r.events.begin(), app::ReplayEvent{1, app::ReplayEvent::Kind::note, "rig", 2, 0});
       }),
       "only autoplay"},
      {"two visits", text + text, "one visit"},
      {"another build", edited([](app::Replay& r) { r.build.version += "-other"; }), "would play it differently"},
      // The winning play's drop let go 30 frames later, its hashes kept.
      {"the winning drop moved", edited([](app::Replay& r) {
         for (auto it = r.events.rbegin(); it != r.events.rend(); ++it)
           if (it->name == "BackButton" && it->kind == app::ReplayEvent::Kind::up) {
             it->frame += 30;
             break;
           }
       }),
       "departs"},
      // A miss's end state swapped for the win's: the chute's draws do not follow.
      {"a win's end state on a miss", edited([](app::Replay& r) {
         r.plays[0].state = r.plays.back().state;
       }),
       "departs"},
      {"not a replay", "purumochi-replay 1\nbuild x\n", "not a replay"},
      {"too large", std::string(app::kLargestWinReplay + 1, 'x'), "bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const app::WinCheck w = app::check_wins(c.text, app::default_resources());
    EXPECT_FALSE(w.verified);
    EXPECT_EQ(w.wins, 0);
    EXPECT_NE(w.reason.find(c.reason), std::string::npos) << w.reason;
  }
}

}  // namespace
