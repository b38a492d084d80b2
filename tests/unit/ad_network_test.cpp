/*
 * Drives the simulated ad network in virtual time. The fixture owns the clock value, which the
 * network reads through a captured lambda, so a test moves time by assigning a number and hears
 * nothing until it polls. Handlers turn events into short strings in one shared log, and emptying
 * that log between steps limits the next check to what is new. Calls that change the screen take
 * effect at once, while the events they cause wait for a later poll, which is why many tests poll
 * again without moving the clock.
 */
#include "backends/ad_network.h"
#include "ui/ui_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using pm::Ad;
using pm::AdError;
using pm::AdFormat;
using pm::AdNetwork;
using pm::AdNetworkSetup;
using pm::AdSize;

// A network on a clock the test moves, and a log of every event heard.
class AdNetworkTest : public ::testing::Test {
 protected:
  // With the defaults a valid unit fills, and its answer is due one second after load(), hence the
  // many steps to time 1.
  std::unique_ptr<AdNetwork> make(double fill_rate = 1, double latency = 1, std::uint64_t seed = 1) {
    AdNetworkSetup setup;
    setup.load_latency = latency;
    setup.fill_rate = fill_rate;
    setup.seed = seed;
    // Captures the fixture and reads now_ anew at each call, so assigning now_ is enough to move
    // time for a network that already exists.
    setup.clock = [this] { return now_; };
    return std::make_unique<AdNetwork>(std::move(setup));
  }

  // Records the ad's events as "name" or "name:code" under its tag.
  void listen(Ad& ad, const std::string& tag = "") {
    // The handlers run long after this function has returned, so they copy the prefix. Tag "a"
    // gives "a.loaded", and no tag gives plain "loaded".
    const std::string p = tag.empty() ? "" : tag + ".";
    // These assignments replace the handlers already set, so a test that wants its own must
    // install it after calling listen().
    ad.handlers.loaded = [this, p] { heard_.push_back(p + "loaded"); };
    ad.handlers.failed_to_load = [this, p](const AdError& e) {
      heard_.push_back(p + "failed_to_load:" + std::to_string(e.code));
      last_error_ = e;
    };
    ad.handlers.opening = [this, p] { heard_.push_back(p + "opening"); };
    ad.handlers.failed_to_show = [this, p](const AdError& e) {
      heard_.push_back(p + "failed_to_show:" + std::to_string(e.code));
      last_error_ = e;
    };
    ad.handlers.earned_reward = [this, p](const pm::AdReward& r) {
      // The cast keeps decimals out of the text, so the log reads "reward:10 coins".
      heard_.push_back(p + "reward:" + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
    };
    ad.handlers.closed = [this, p] { heard_.push_back(p + "closed"); };
  }

  // Moves the clock to `t` and polls.
  void at(AdNetwork& net, double t) {
    // The clock must move before the poll, or what falls due at `t` would wait for the next one.
    // Passing the present time again collects events queued since the last poll.
    now_ = t;
    net.poll();
  }
  // The exchange leaves the log empty, so two takes in a row never return the same event.
  std::vector<std::string> take() { return std::exchange(heard_, {}); }

  using Events = std::vector<std::string>;
  // A new fixture starts at 0 for each test, but not for each case of a loop; loops that build one
  // network per case set it back themselves.
  double now_ = 0;
  Events heard_;
  // take() does not clear this, so it describes the latest failure and means something only once a
  // failure event has been seen.
  AdError last_error_;
};

struct LoadCase {
  const char* name;
  double fill_rate;
  // Outcomes given to the network before the load; they win over the fill rate, and an empty list
  // leaves the decision to the rate.
  std::vector<bool> queued;
  std::string unit;
  int code;  // 0: filled
  const char* message;
};

// A load at time 10 with a latency of 1.5 is due at 11.5. The poll at 11.49 must bring nothing,
// and the one at 20 would expose a second answer.
TEST_F(AdNetworkTest, LoadAnswersOnceAfterTheLatency) {
  const std::vector<LoadCase> cases = {
      {"always filled", 1, {}, "unit-1", 0, ""},
      {"never filled", 0, {}, "unit-1", 3, "No fill."},
      {"queued fill beats a rate of 0", 0, {true}, "unit-1", 0, ""},
      {"queued no-fill beats a rate of 1", 1, {false}, "unit-1", 3, "No fill."},
      {"empty unit", 1, {}, "", 1, "Invalid ad unit."},
      {"unit with a blank", 1, {}, "unit 1", 1, "Invalid ad unit."},
      {"unit with a control character", 1, {}, "unit\n1", 1, "Invalid ad unit."},
      {"unit with an ideographic space", 1, {}, "unit\u30001", 1, "Invalid ad unit."},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting away from zero shows that the latency counts from the load and not from the clock's
    // origin.
    now_ = 10;
    auto net = make(c.fill_rate, 1.5);
    for (bool q : c.queued) net->queue_load(c.unit, q);
    auto ad = net->create_rewarded(c.unit);
    listen(*ad);
    ad->load();
    at(*net, 11.49);
    EXPECT_EQ(take(), Events{});
    at(*net, 11.5);
    at(*net, 20);
    const std::string expected = c.code == 0 ? "loaded" : "failed_to_load:" + std::to_string(c.code);
    EXPECT_EQ(take(), Events{expected});
    EXPECT_EQ(ad->is_loaded(), c.code == 0);
    // A refused unit counts as a request too, although its answer is an error.
    EXPECT_EQ(net->requests(c.unit), 1);
    // Filled cases must skip these checks, because last_error_ may still hold the failure of an
    // earlier case.
    if (c.code != 0) {
      EXPECT_EQ(last_error_.domain, "local-ads");
      EXPECT_EQ(last_error_.message, c.message);
      EXPECT_EQ(last_error_.cause, "");
      // Refusals for an invalid unit carry the latency as well: they wait as long as a real answer
      // would.
      EXPECT_NE(last_error_.response_info.find("\"latency_s\":1.5"), std::string::npos) << last_error_.response_info;
    }
  }
}

TEST_F(AdNetworkTest, ResponseInfoEscapesTheUnit) {
  auto net = make();
  // The control character makes the unit invalid, which produces the error to look into. It stands
  // last because a hex escape swallows any hex digits that follow it.
  auto ad = net->create_interstitial("a\"b\x01");
  listen(*ad);
  ad->load();
  at(*net, 1);
  ASSERT_EQ(take(), Events{"failed_to_load:1"});
  // In the raw string the backslashes are literal, so this is the JSON text itself, with the quote
  // and the control character escaped.
  EXPECT_EQ(last_error_.response_info, R"({"unit":"a\"b\u0001","latency_s":1})");
}

TEST_F(AdNetworkTest, LoadedUntilShowAndRepeatedLoadsIgnored) {
  auto net = make();
  auto ad = net->create_interstitial("i");
  listen(*ad);
  ad->load();
  ad->load();  // already loading
  EXPECT_FALSE(ad->is_loaded());
  at(*net, 1);
  EXPECT_TRUE(ad->is_loaded());
  ad->load();  // already loaded
  // Had the load at time 1 been accepted, its answer would be due at 2 and a second "loaded" would
  // be heard here.
  at(*net, 3);
  EXPECT_EQ(take(), Events{"loaded"});
  EXPECT_EQ(net->requests("i"), 1);
  ad->show();
  // Showing uses up the loaded ad. The overlay is already on the screen at this point, though
  // "opening" is not yet delivered.
  EXPECT_FALSE(ad->is_loaded());
  ASSERT_TRUE(net->screen().shown);
  EXPECT_EQ(take(), Events{});  // never from inside show()
  at(*net, 3);
  EXPECT_EQ(take(), Events{"opening"});
}

// A refused show is reported like any other event, at the next poll, and show() itself gives no
// sign of it.
TEST_F(AdNetworkTest, ShowRefusals) {
  struct Case {
    const char* name;
    bool load_first;
    bool another_shown;
    bool queued_show_fails;
    int code;
  };
  const std::vector<Case> cases = {
      {"not loaded", false, false, false, 1},
      {"another ad shown", true, true, false, 2},
      {"queued show failure", true, false, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now_ = 0;
    auto net = make();
    auto other = net->create_interstitial("other");
    auto ad = net->create_rewarded("r");
    // Only `ad` gets handlers. `other` loads and shows too, but leaves nothing in the log.
    listen(*ad);
    if (c.queued_show_fails) net->queue_show("r", false);
    if (c.load_first) ad->load();
    other->load();
    at(*net, 1);
    if (c.another_shown) other->show();
    take();
    ad->show();
    // This holds in the cases where the ad had loaded as well: a refused show costs the ad its
    // load.
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_EQ(net->screen().shown.has_value(), c.another_shown);
    EXPECT_EQ(take(), Events{});
    at(*net, 1);
    EXPECT_EQ(take(), Events{"failed_to_show:" + std::to_string(c.code)});
    EXPECT_EQ(last_error_.domain, "local-ads");
    EXPECT_FALSE(last_error_.message.empty());
  }
}

// The show is at time 1 and the reward is due five seconds later, at 6. Until then the overlay
// cannot be closed.
TEST_F(AdNetworkTest, RewardedSequence) {
  auto net = make();
  auto ad = net->create_rewarded("r");
  listen(*ad);
  ad->load();
  at(*net, 1);
  take();
  ad->show();
  at(*net, 1);
  EXPECT_EQ(take(), Events{"opening"});
  EXPECT_EQ(net->screen().shown->seconds_to_reward, 5);

  // 4.95 seconds have passed, and the 0.05 left is reported as 1: the countdown rounds up,
  // reaching 0 only when the reward is due.
  at(*net, 5.95);
  auto shown = net->screen().shown;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->format, AdFormat::rewarded);
  EXPECT_EQ(shown->seconds_to_reward, 1);
  EXPECT_FALSE(shown->rewarded);
  EXPECT_FALSE(shown->close_offered);
  EXPECT_FALSE(net->press_close());
  EXPECT_EQ(take(), Events{});

  at(*net, 6);
  EXPECT_EQ(take(), Events{"reward:10 coins"});
  // `shown` is a copy of the earlier state, so it has to be read again to see the reward.
  shown = net->screen().shown;
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->rewarded);
  EXPECT_TRUE(shown->close_offered);
  EXPECT_EQ(shown->seconds_to_reward, 0);

  EXPECT_TRUE(net->press_close());
  // The overlay goes with the press itself, and a second press finds nothing to close; only the
  // "closed" event waits for the poll.
  EXPECT_FALSE(net->screen().shown);
  EXPECT_FALSE(net->press_close());
  at(*net, 6);
  EXPECT_EQ(take(), Events{"closed"});
  at(*net, 60);
  EXPECT_EQ(take(), Events{});
}

TEST_F(AdNetworkTest, InterstitialOffersCloseAfterTwoSeconds) {
  auto net = make();
  auto ad = net->create_interstitial("i");
  listen(*ad);
  ad->load();
  at(*net, 1);
  ad->show();
  // Shown at 1, so this is 1.9 seconds in, just short of the two that the close control needs.
  at(*net, 2.9);
  EXPECT_FALSE(net->screen().shown->close_offered);
  EXPECT_FALSE(net->press_close());
  at(*net, 3);
  EXPECT_TRUE(net->screen().shown->close_offered);
  EXPECT_TRUE(net->press_close());
  at(*net, 3);
  EXPECT_EQ(take(), (Events{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, FinishShown) {
  struct Case {
    const char* name;
    AdFormat format;
    // The reward is due at 5, so 4.9 finishes before it and 5.5 after it. The expected events are
    // the same, because finishing grants a reward still outstanding but does not repeat one
    // already given.
    double finish_after;  // seconds after the show
    Events after_show;
  };
  const std::vector<Case> cases = {
      {"rewarded at once", AdFormat::rewarded, 0, {"opening", "reward:10 coins", "closed"}},
      {"rewarded just before its reward", AdFormat::rewarded, 4.9, {"opening", "reward:10 coins", "closed"}},
      {"rewarded after its reward", AdFormat::rewarded, 5.5, {"opening", "reward:10 coins", "closed"}},
      {"interstitial", AdFormat::interstitial, 0.5, {"opening", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now_ = 0;
    auto net = make();
    // With no overlay up there is nothing to finish.
    EXPECT_FALSE(net->finish_shown());
    auto ad = c.format == AdFormat::rewarded ? net->create_rewarded("u") : net->create_interstitial("u");
    listen(*ad);
    ad->load();
    at(*net, 1);
    take();
    ad->show();
    // The case with 0 skips this poll, so opening, reward and closed are all pending together and
    // must still come out in that order.
    if (c.finish_after > 0) at(*net, 1 + c.finish_after);
    EXPECT_TRUE(net->finish_shown());
    EXPECT_FALSE(net->screen().shown);
    at(*net, 1 + c.finish_after);
    at(*net, 100);  // the timers were dropped with the overlay
    EXPECT_EQ(take(), c.after_show);
  }
}

TEST_F(AdNetworkTest, EventsInTheOrderTheyBecameDue) {
  auto net = make();
  auto a = net->create_interstitial("a");
  auto b = net->create_interstitial("b");
  auto c = net->create_interstitial("c");
  listen(*a, "a");
  listen(*b, "b");
  listen(*c, "c");
  // Both c and b are due at 1, and a, asked at 0.5, is due at 1.5. The single poll at 5 must sort
  // all three by due time, and b precedes c although c asked first.
  c->load();
  b->load();
  now_ = 0.5;
  a->load();
  at(*net, 5);
  EXPECT_EQ(take(), (Events{"b.loaded", "c.loaded", "a.loaded"}));  // ties by creation
}

// Handlers that destroy, replace and create ads mid-poll (run under ASan).
TEST_F(AdNetworkTest, HandlersMayDestroyAndReplaceAds) {
  // Without latency an answer is due at the moment of the load, so the clock can stand still
  // throughout this test.
  auto net = make(1, 0);
  std::unique_ptr<Ad> first = net->create_interstitial("first");
  std::unique_ptr<Ad> second = net->create_interstitial("second");
  std::unique_ptr<Ad> replacement;
  listen(*first, "first");
  listen(*second, "second");
  // The first ad's handler frees itself and the second, whose event is due in
  // the same poll, and makes a new ad whose answer is due at once.
  first->handlers.loaded = [&] {
    heard_.push_back("first.loaded");
    // The second ad's answer is already due, yet it must not be delivered once the ad is gone.
    second.reset();
    replacement = net->create_interstitial("new");
    listen(*replacement, "new");
    replacement->load();
    // This comes last because the ad owns the handler that is running; captures used after it
    // could be read from freed memory.
    first.reset();
  };
  first->load();
  second->load();
  at(*net, 0);
  EXPECT_EQ(take(), Events{"first.loaded"});
  EXPECT_FALSE(first);
  at(*net, 0);  // a new ad hears nothing in the poll that made it
  EXPECT_EQ(take(), Events{"new.loaded"});

  // A closed handler that destroys its ad and makes the next one, as placements do.
  replacement->handlers.closed = [&] {
    heard_.push_back("closed");
    replacement->destroy();
    replacement = net->create_interstitial("new");
    // The new ad gets its own handlers here, so this closed handler does not pass on to it and the
    // cycle ends after one round.
    listen(*replacement, "next");
    replacement->load();
  };
  replacement->show();
  EXPECT_TRUE(net->finish_shown());
  // The first poll delivers opening and closed, whose handler makes the next ad; that ad's answer
  // needs the second poll.
  at(*net, 0);
  at(*net, 0);
  EXPECT_EQ(take(), (Events{"new.opening", "closed", "next.loaded"}));
  // Requests are counted by unit name, so the two ads made for "new" add up.
  EXPECT_EQ(net->requests("new"), 2);
}

TEST_F(AdNetworkTest, DestroyingAnAdDropsWhatItHasNotDelivered) {
  struct Case {
    const char* name;
    bool shown;  // destroyed while its overlay is up
    bool by_release;  // destroy() rather than the object going
  };
  for (const Case& c : std::vector<Case>{{"loading, released", false, true},
                                         {"loading, deleted", false, false},
                                         {"shown, released", true, true},
                                         {"shown, deleted", true, false}}) {
    SCOPED_TRACE(c.name);
    now_ = 0;
    auto net = make();
    auto ad = net->create_rewarded("r");
    listen(*ad);
    ad->load();
    if (c.shown) {
      at(*net, 1);
      ad->show();
      // Removes "loaded" only. The "opening" is still pending and must vanish with the ad.
      take();
    }
    if (c.by_release) {
      ad->destroy();
      ad->load();  // released: no more requests either
      ad->show();
      EXPECT_FALSE(ad->is_loaded());
    } else {
      ad.reset();
    }
    EXPECT_FALSE(net->screen().shown);
    // For the loading cases this is the moment the dropped answer would have been due.
    at(*net, 1);
    at(*net, 100);
    EXPECT_EQ(take(), Events{});
    EXPECT_EQ(net->requests("r"), 1);
  }
}

TEST_F(AdNetworkTest, ResetZeroesCountersAndKeepsQueuedOutcomes) {
  auto net = make();
  net->queue_load("u", false);
  net->queue_load("u", false);
  auto a = net->create_interstitial("u");
  auto b = net->create_interstitial("v");
  listen(*a);
  a->load();
  b->load();
  EXPECT_EQ(net->requests("u"), 1);
  EXPECT_EQ(net->requests("v"), 1);
  EXPECT_EQ(net->requests("w"), 0);
  // The load under way survives the reset: its answer still arrives at 1, from the first queued
  // outcome.
  net->reset();
  EXPECT_EQ(net->requests("u"), 0);
  EXPECT_EQ(net->requests("v"), 0);
  at(*net, 1);
  EXPECT_EQ(take(), Events{"failed_to_load:3"});
  a->load();  // a failed ad may ask again; the second queued outcome is still there
  at(*net, 2);
  EXPECT_EQ(take(), Events{"failed_to_load:3"});
  // Only the request made after the reset is counted.
  EXPECT_EQ(net->requests("u"), 1);
}

TEST_F(AdNetworkTest, InitializeCompletesAtTheNextPoll) {
  auto net = make();
  int done = 0;
  net->initialize([&] { ++done; });
  EXPECT_FALSE(net->initialized());
  EXPECT_EQ(done, 0);
  net->poll();
  EXPECT_TRUE(net->initialized());
  EXPECT_EQ(done, 1);
  net->poll();
  EXPECT_EQ(done, 1);

  // A new launch drops a start the last one asked for.
  net->initialize([&] { ++done; });
  // The reset comes before the poll that would have completed the second start, so its callback
  // never runs and the count stays at 1.
  net->reset();
  net->poll();
  EXPECT_EQ(done, 1);
}

TEST_F(AdNetworkTest, BannerStateAndStrip) {
  // A rate of 0 makes the queued outcome below the only fill: the first banner uses it and the
  // second one fails.
  auto net = make(0);
  EXPECT_EQ(net->banner_state(), "none");
  const AdSize size = net->anchored_adaptive_banner_size(pm::AdOrientation::portrait, 720);
  net->queue_load("b", true);
  auto banner = net->create_banner("b", size, pm::AdPosition::bottom);
  banner->load();
  EXPECT_EQ(net->banner_state(), "loading");
  EXPECT_FALSE(net->screen().banner);
  at(*net, 1);
  EXPECT_EQ(net->banner_state(), "shown");
  EXPECT_EQ(net->screen().banner, size);
  EXPECT_FALSE(net->screen().shown);  // a banner is never an overlay
  banner.reset();
  EXPECT_EQ(net->banner_state(), "none");
  EXPECT_FALSE(net->screen().banner);

  auto unfilled = net->create_banner("b", size, pm::AdPosition::bottom);
  unfilled->load();
  at(*net, 2);
  // A failed banner keeps reporting its failure until it is destroyed.
  EXPECT_EQ(net->banner_state(), "failed");
  EXPECT_FALSE(net->screen().banner);
  unfilled->destroy();
  EXPECT_EQ(net->banner_state(), "none");
}

TEST_F(AdNetworkTest, AdaptiveBannerHeight) {
  auto net = make();
  // Heights follow 50 per 360 of width, rounded: 400 gives 55.6, so 56. At 2000 that would be
  // about 278, but the height stays at the 150 reached at 1080.
  const std::vector<std::pair<int, int>> portrait = {{720, 100}, {1080, 150}, {2000, 150}, {360, 50}, {400, 56}};
  for (auto [width, height] : portrait)
    EXPECT_EQ(net->anchored_adaptive_banner_size(pm::AdOrientation::portrait, width), (AdSize{width, height}));
  EXPECT_EQ(net->anchored_adaptive_banner_size(pm::AdOrientation::portrait, 0), AdSize{});

  // A banner without a size cannot load.
  auto banner = net->create_banner("b", {}, pm::AdPosition::bottom);
  listen(*banner);
  banner->load();
  at(*net, 1);
  EXPECT_EQ(take(), Events{"failed_to_load:1"});
}

TEST_F(AdNetworkTest, FillDrawsRepeatForTheSameSeed) {
  // Which of 64 loads fill; a queued outcome takes no draw.
  auto fills = [this](std::uint64_t seed, bool queue_first) {
    now_ = 0;
    auto net = make(0.5, 0, seed);
    if (queue_first) net->queue_load("u", true);
    std::string out;
    // The ads must stay alive until the poll, since a destroyed ad gets no answer. Declared after
    // the network, they are also destroyed before it.
    std::vector<std::unique_ptr<Ad>> ads;
    // With a queued outcome there is one load more, 65 in all; the first takes that outcome and is
    // left out of the string below.
    for (int i = 0; i < 64 + (queue_first ? 1 : 0); ++i) {
      ads.push_back(net->create_interstitial("u"));
      ads.back()->load();
    }
    net->poll();
    for (std::size_t i = queue_first ? 1 : 0; i < ads.size(); ++i) out += ads[i]->is_loaded() ? '1' : '0';
    return out;
  };
  const std::string a = fills(7, false);
  EXPECT_EQ(a, fills(7, false));
  // If the queued outcome had used up a draw, the 64 results would be shifted by one against those
  // of the plain run.
  EXPECT_EQ(a, fills(7, true));
  EXPECT_NE(a, fills(8, false));
  // Both outcomes must occur, or equal strings would prove nothing about the draws.
  EXPECT_NE(a.find('0'), std::string::npos);
  EXPECT_NE(a.find('1'), std::string::npos);
}

TEST_F(AdNetworkTest, OverlayLayoutFitsTheCanvas) {
  for (pm::Vec2 canvas : {pm::Vec2{720, 1280}, pm::Vec2{960, 1280}, pm::Vec2{720, 1600}}) {
    SCOPED_TRACE(canvas.x);
    const pm::AdOverlayLayout l = pm::ad_overlay_layout(canvas);
    // The close control is 88 square and sits 24 in from the far edges: on a canvas 720 wide it
    // spans about 608 to 696.
    EXPECT_NEAR(l.close.x1, canvas.x - 24, 1);
    EXPECT_NEAR(l.close.y1, canvas.y - 24, 1);
    EXPECT_NEAR(l.close.width(), 88, 1);
    EXPECT_NEAR(l.close.height(), 88, 1);
    EXPECT_NEAR(l.label.x0, 24, 1);
    EXPECT_NEAR((l.card.x0 + l.card.x1) / 2, canvas.x / 2, 1);
    EXPECT_NEAR((l.card.y0 + l.card.y1) / 2, canvas.y / 2, 1);
    EXPECT_LT(l.status.y1, l.card.y0);
    EXPECT_GT(l.status.y0, 0);
    EXPECT_LT(l.card.y1, l.close.y0);  // the close control never lies on the card
  }
}

}  // namespace
