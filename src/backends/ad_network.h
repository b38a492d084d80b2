// The ad network: the game's placements create ad objects, load and show them
// through it, and hear back through the handlers they attach. Our network is
// local and behaves like a real one: a load completes after a latency and is
// filled at a fill rate (settings), a shown ad covers the screen with an
// overlay that the renderer draws, and the banner is a strip along the bottom
// edge. Every event reaches its handler from poll(), which the engine calls
// once a frame on the main thread, never from inside the call that caused it.
//
//   std::unique_ptr<Ad> ad = engine.ads().create_rewarded(unit);
//   ad->handlers.loaded = [this] { ... };
//   ad->load();                // loaded or failed_to_load follows, once
//   if (ad->is_loaded()) ad->show();  // opening, earned_reward, closed
//
// An ad object belongs to whoever created it. Destroying it drops every event
// it has not yet delivered, so a handler never runs for an owner that is gone.
// A handler may destroy or replace the very ad whose event it handles.
//
// What a load or a show brings can also be decided ahead, per ad unit, by the
// scenario driver and by tests (queue_load, queue_show), the way `random next`
// decides a draw; with nothing queued, the fill rate decides a load and a show
// succeeds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_service.h"
#include "engine/math.h"
#include "engine/random.h"

namespace pm {

class AdNetwork;

// A failed load or show, with what a real network reports.
struct AdError {
  std::string domain;
  int code = 0;
  std::string message;
  std::string cause;          // the underlying error, "" when none
  std::string response_info;  // what the network answered, as text
};

struct AdReward {
  double amount = 0;
  std::string type;
};

enum class AdFormat { banner, interstitial, rewarded };
enum class AdOrientation { portrait, landscape };
enum class AdPosition { top, bottom };

// In screen pixels.
struct AdSize {
  int width = 0;
  int height = 0;
  bool operator==(const AdSize&) const = default;
};

// Handlers an owner attaches; any left empty is simply not called.
struct AdHandlers {
  std::function<void()> loaded;
  std::function<void(const AdError&)> failed_to_load;
  std::function<void()> opening;
  std::function<void(const AdError&)> failed_to_show;
  std::function<void(const AdReward&)> earned_reward;
  std::function<void()> closed;
};

class Ad {
 public:
  ~Ad();
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  AdFormat format() const { return format_; }
  const std::string& unit() const { return unit_; }

  // A plain request: exactly one of loaded or failed_to_load follows.
  void load();
  // True from the loaded event until a show is asked for.
  bool is_loaded() const;
  // Covers the screen: opening, then (rewarded) earned_reward, then closed
  // when the player closes it; or failed_to_show (a banner, which shows
  // itself once loaded, always refuses).
  void show();
  // Releases what the ad holds; it delivers nothing more.
  void destroy();

  AdHandlers handlers;

 private:
  friend class AdNetwork;
  Ad(AdNetwork& network, std::uint64_t id, AdFormat format, std::string unit);
  AdNetwork* network_;  // null once the network is gone
  std::uint64_t id_;
  AdFormat format_;
  std::string unit_;
};

// What the platform draws over the game this frame.
struct AdScreen {
  // The banner strip along the bottom edge, once a banner has loaded.
  std::optional<AdSize> banner;
  AdPosition banner_position = AdPosition::bottom;  // the edge it lies along
  // A shown interstitial or rewarded ad covering the whole screen.
  struct Shown {
    AdFormat format = AdFormat::interstitial;
    // Rewarded: whole seconds left until the reward (0 once it is earned).
    int seconds_to_reward = 0;
    bool rewarded = false;       // the reward has been earned
    bool close_offered = false;  // the close control shows and can be pressed
  };
  std::optional<Shown> shown;
};

struct AdNetworkSetup {
  double load_latency = 1;  // seconds of frame time a load takes
  double fill_rate = 1;     // share of loads filled, 0 to 1
  std::uint64_t seed = 1;   // the fill draws, repeatable
  // The frame clock, in seconds.
  std::function<double()> clock;
};

class AdNetwork : public EngineService {
 public:
  static constexpr double kInterstitialCloseAfter = 2;  // seconds
  static constexpr double kRewardAfter = 5;             // seconds

  explicit AdNetwork(AdNetworkSetup setup);
  ~AdNetwork() override;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // Starts the network; `done` runs from a later poll.
  void initialize(std::function<void()> done);
  bool initialized() const { return initialized_; }
  void set_ad_volume(float volume) { ad_volume_ = volume; }
  float ad_volume() const { return ad_volume_; }

  // A banner as wide as `width` screen pixels, of the height the network
  // chooses for that width; {0, 0} for no width, which no banner loads with.
  AdSize anchored_adaptive_banner_size(AdOrientation orientation, int width) const;
  std::unique_ptr<Ad> create_banner(const std::string& unit, AdSize size, AdPosition position);
  std::unique_ptr<Ad> create_interstitial(const std::string& unit);
  std::unique_ptr<Ad> create_rewarded(const std::string& unit);

  // Main thread, once a frame: advances loads and shown ads and delivers
  // their events, in the order they became due (ties by creation). Events
  // that handlers cause wait for the next poll.
  void poll() override;

  // --- the player, through the overlay the platform draws
  AdScreen screen() const;
  // The close control was pressed; false when none is offered.
  bool press_close();

  // --- the driver and tests
  // The next loads / shows of `unit` bring these outcomes, in order.
  void queue_load(const std::string& unit, bool fill);
  void queue_show(const std::string& unit, bool ok);
  // Finishes the shown ad as a player who watched it to the end and closed
  // it: a rewarded ad earns its reward first. False when none is shown.
  bool finish_shown();
  // Loads asked for `unit` since the last reset.
  int requests(const std::string& unit) const;
  // The state of the banner: "none", "loading", "shown" or "failed".
  std::string banner_state() const;
  // The strip a banner that is loading or shown holds along its edge; the
  // UI lays out clear of it. nullopt without one, or after a failed load.
  struct Strip {
    AdSize size;
    AdPosition position = AdPosition::bottom;
  };
  std::optional<Strip> banner_strip() const;
  // A new launch: counters back to zero (queued outcomes stay), the network
  // not started and its volume full; a start the last launch asked for is
  // dropped. Ads still alive keep working; a new launch has already
  // destroyed them.
  void reset();
  void new_launch() override { reset(); }

 private:
  friend class Ad;
  struct State;
  struct Event;
  void load(Ad& ad);
  bool is_loaded(const Ad& ad) const;
  void show(Ad& ad);
  void destroy(Ad& ad);
  void forget(Ad& ad);
  std::unique_ptr<Ad> create(AdFormat format, const std::string& unit);
  double now() const;
  void schedule(State& state, double due, Event event);
  void fail_show(State& state, int code, const char* message);
  void end_shown();  // the overlay goes
  State* find(std::uint64_t id) const;
  State* shown_state() const;

  AdNetworkSetup setup_;
  Random fill_random_;
  std::map<std::uint64_t, std::unique_ptr<State>> ads_;  // by id: creation order
  std::map<std::string, std::deque<bool>> queued_loads_, queued_shows_;
  std::map<std::string, int> requests_;
  std::uint64_t next_id_ = 0;
  std::uint64_t next_event_ = 0;  // orders one ad's events due at the same time
  std::optional<std::uint64_t> shown_;  // the ad whose overlay covers the screen
  bool initialized_ = false;
  std::vector<std::function<void()>> pending_init_;
  float ad_volume_ = 1;
};

}  // namespace pm
