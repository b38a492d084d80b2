#include "backends/ad_network.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/utf8.h"

// Every event an ad will deliver waits in its own queue with the frame time it
// is due at; poll() takes the ones due, in time order, and looks the ad up
// again before each, so a handler may destroy or replace any ad. Events queued
// while a poll runs wait for the next one: a handler that retries at once can
// never keep a poll going.
namespace pm {

namespace {

constexpr const char* kDomain = "local-ads";
// The network reports its own amount; the game decides what a reward is worth.
AdReward reward() { return {10, "coins"}; }

// A unit the network can look up: printable text without blanks.
bool valid_unit(const std::string& unit) {
  if (unit.empty() || !valid_utf8(unit)) return false;
  for (char32_t c : code_points(unit)) {
    if (c == ' ' || is_control(c)) return false;
    if (c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200b) || c == 0x2028 || c == 0x2029 ||
        c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff)
      return false;  // the other spaces
  }
  return true;
}

std::string response_info(const std::string& unit, std::optional<double> latency) {
  nlohmann::ordered_json j;  // the unit first, as it reads
  j["unit"] = unit;
  if (latency) {
    if (*latency == std::floor(*latency) && *latency < 1e9)
      j["latency_s"] = static_cast<long long>(*latency);
    else
      j["latency_s"] = *latency;
  }
  // A unit that is not UTF-8 was refused; its bytes still must not break the text.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

struct AdNetwork::Event {
  enum class Kind { loaded, failed_to_load, opening, failed_to_show, earned_reward, offer_close, closed };
  Event(Kind k = Kind::loaded) : kind(k) {}  // NOLINT: implicit, so a bare kind reads as its event
  Kind kind;
  double due = 0;
  std::uint64_t order = 0;
  AdError error;
};

struct AdNetwork::State {
  enum class Phase {
    idle,       // created, or a load failed: a load may be asked for
    loading,    // the answer is on its way
    loaded,     // ready to show
    failed,     // the last load failed; a new load may be asked for
    spent,      // a show was asked for: shown, or refused
    destroyed,  // released: it delivers nothing more
  };
  Ad* owner = nullptr;
  AdFormat format = AdFormat::interstitial;
  std::string unit;
  AdSize size;  // banners
  AdPosition position = AdPosition::bottom;
  Phase phase = Phase::idle;
  // While shown.
  double shown_at = 0;
  bool rewarded = false;
  bool close_offered = false;
  std::vector<Event> events;  // not yet delivered, in the order queued
};

// --- Ad

Ad::Ad(AdNetwork& network, std::uint64_t id, AdFormat format, std::string unit)
    : network_(&network), id_(id), format_(format), unit_(std::move(unit)) {}

Ad::~Ad() {
  if (network_) network_->forget(*this);
}

void Ad::load() {
  if (network_) network_->load(*this);
}

bool Ad::is_loaded() const { return network_ && network_->is_loaded(*this); }

void Ad::show() {
  if (network_) network_->show(*this);
}

void Ad::destroy() {
  if (network_) network_->destroy(*this);
}

// --- AdNetwork

AdNetwork::AdNetwork(AdNetworkSetup setup) : setup_(std::move(setup)), fill_random_(setup_.seed) {
  if (!std::isfinite(setup_.load_latency) || setup_.load_latency < 0) setup_.load_latency = 0;
  if (!std::isfinite(setup_.fill_rate)) setup_.fill_rate = 1;
  setup_.fill_rate = std::clamp(setup_.fill_rate, 0.0, 1.0);
}

AdNetwork::~AdNetwork() {
  // An ad that outlives the network must not reach back into it.
  for (auto& [id, state] : ads_) state->owner->network_ = nullptr;
}

double AdNetwork::now() const { return setup_.clock ? setup_.clock() : 0; }

void AdNetwork::initialize(std::function<void()> done) { pending_init_.push_back(std::move(done)); }

AdSize AdNetwork::anchored_adaptive_banner_size(AdOrientation orientation, int width) const {
  if (width <= 0) return {};  // no size: a load with it fails
  const double w = width;
  if (orientation == AdOrientation::portrait)
    return {width, static_cast<int>(std::clamp(std::round(w / 7.2), 50.0, 150.0))};
  return {width, static_cast<int>(std::clamp(std::round(w / 14.4), 32.0, 90.0))};
}

std::unique_ptr<Ad> AdNetwork::create(AdFormat format, const std::string& unit) {
  const std::uint64_t id = next_id_++;
  std::unique_ptr<Ad> ad(new Ad(*this, id, format, unit));
  auto state = std::make_unique<State>();
  state->owner = ad.get();
  state->format = format;
  state->unit = unit;
  ads_.emplace(id, std::move(state));
  return ad;
}

std::unique_ptr<Ad> AdNetwork::create_banner(const std::string& unit, AdSize size, AdPosition position) {
  auto ad = create(AdFormat::banner, unit);
  State& s = *ads_.at(ad->id_);
  s.size = size;
  s.position = position;
  return ad;
}

std::unique_ptr<Ad> AdNetwork::create_interstitial(const std::string& unit) {
  return create(AdFormat::interstitial, unit);
}

std::unique_ptr<Ad> AdNetwork::create_rewarded(const std::string& unit) { return create(AdFormat::rewarded, unit); }

AdNetwork::State* AdNetwork::find(std::uint64_t id) const {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : it->second.get();
}

AdNetwork::State* AdNetwork::shown_state() const { return shown_ ? find(*shown_) : nullptr; }

void AdNetwork::schedule(State& state, double due, Event event) {
  event.due = due;
  event.order = next_event_++;
  state.events.push_back(std::move(event));
}

void AdNetwork::load(Ad& ad) {
  State* s = find(ad.id_);
  if (!s) return;
  using P = State::Phase;
  if (s->phase != P::idle && s->phase != P::failed) return;  // one request per object
  ++requests_[s->unit];
  s->phase = P::loading;
  const double due = now() + setup_.load_latency;

  Event e;
  e.kind = Event::Kind::failed_to_load;
  e.error.domain = kDomain;
  e.error.response_info = response_info(s->unit, setup_.load_latency);
  if (!valid_unit(s->unit)) {
    e.error.code = 1;
    e.error.message = "Invalid ad unit.";
  } else if (s->format == AdFormat::banner && (s->size.width <= 0 || s->size.height <= 0)) {
    e.error.code = 1;
    e.error.message = "Invalid ad size.";
  } else {
    bool fill;
    if (auto q = queued_loads_.find(s->unit); q != queued_loads_.end() && !q->second.empty()) {
      fill = q->second.front();
      q->second.pop_front();
    } else if (setup_.fill_rate >= 1) {
      fill = true;
    } else if (setup_.fill_rate <= 0) {
      fill = false;
    } else {
      fill = fill_random_.range(0, 9999) < setup_.fill_rate * 10000;
    }
    if (fill) {
      e.kind = Event::Kind::loaded;
      e.error = {};
    } else {
      e.error.code = 3;
      e.error.message = "No fill.";
    }
  }
  schedule(*s, due, std::move(e));
}

bool AdNetwork::is_loaded(const Ad& ad) const {
  const State* s = find(ad.id_);
  return s && s->phase == State::Phase::loaded;
}

void AdNetwork::fail_show(State& state, int code, const char* message) {
  Event e;
  e.kind = Event::Kind::failed_to_show;
  e.error = {kDomain, code, message, "", response_info(state.unit, std::nullopt)};
  schedule(state, now(), std::move(e));
}

void AdNetwork::show(Ad& ad) {
  State* s = find(ad.id_);
  using P = State::Phase;
  if (!s || s->phase == P::destroyed) return;
  if (s->format == AdFormat::banner) return fail_show(*s, 4, "A banner shows itself once loaded.");
  if (s->phase != P::loaded) return fail_show(*s, 1, "The ad is not ready.");
  s->phase = P::spent;
  if (shown_state()) return fail_show(*s, 2, "Another ad is showing.");
  if (auto q = queued_shows_.find(s->unit); q != queued_shows_.end() && !q->second.empty()) {
    const bool ok = q->second.front();
    q->second.pop_front();
    if (!ok) return fail_show(*s, 3, "The ad could not be shown.");
  }
  const double t = now();
  shown_ = ad.id_;
  s->shown_at = t;
  s->rewarded = false;
  s->close_offered = false;
  schedule(*s, t, {Event::Kind::opening});
  if (s->format == AdFormat::rewarded)
    schedule(*s, t + kRewardAfter, {Event::Kind::earned_reward});
  else
    schedule(*s, t + kInterstitialCloseAfter, {Event::Kind::offer_close});
}

void AdNetwork::end_shown() { shown_.reset(); }

void AdNetwork::destroy(Ad& ad) {
  State* s = find(ad.id_);
  if (!s) return;
  s->phase = State::Phase::destroyed;
  s->events.clear();
  if (shown_ == ad.id_) end_shown();
}

void AdNetwork::forget(Ad& ad) {
  if (shown_ == ad.id_) end_shown();
  ads_.erase(ad.id_);
}

void AdNetwork::poll() {
  if (!pending_init_.empty()) {
    auto done = std::exchange(pending_init_, {});
    initialized_ = true;
    for (auto& d : done)
      if (d) d();
  }

  // What is due now, gathered before any handler runs: what handlers cause
  // waits for the next poll.
  const double t = now();
  struct Due {
    double due;
    std::uint64_t id, order;
  };
  std::vector<Due> due;
  for (const auto& [id, s] : ads_)
    for (const Event& e : s->events)
      if (e.due <= t) due.push_back({e.due, id, e.order});
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    if (a.due != b.due) return a.due < b.due;
    if (a.id != b.id) return a.id < b.id;
    return a.order < b.order;
  });

  for (const Due& d : due) {
    // A handler before this one may have destroyed the ad or dropped the event.
    State* s = find(d.id);
    if (!s) continue;
    auto it = std::find_if(s->events.begin(), s->events.end(), [&](const Event& e) { return e.order == d.order; });
    if (it == s->events.end()) continue;
    const Event e = std::move(*it);
    s->events.erase(it);

    // The state changes first, so a handler sees the ad as its event says;
    // the handler is copied, for it may destroy the object that holds it.
    const AdHandlers& h = s->owner->handlers;
    const bool shown = shown_ == d.id;
    using K = Event::Kind;
    switch (e.kind) {
      case K::loaded:
        s->phase = State::Phase::loaded;
        if (auto f = h.loaded) f();
        break;
      case K::failed_to_load:
        s->phase = State::Phase::failed;
        if (auto f = h.failed_to_load) f(e.error);
        break;
      case K::opening:
        if (auto f = h.opening) f();
        break;
      case K::failed_to_show:
        if (auto f = h.failed_to_show) f(e.error);
        break;
      case K::earned_reward:
        s->rewarded = true;
        if (shown) s->close_offered = true;
        if (auto f = h.earned_reward) f(reward());
        break;
      case K::offer_close:
        if (shown) s->close_offered = true;
        break;
      case K::closed:
        if (auto f = h.closed) f();
        break;
    }
  }
}

AdScreen AdNetwork::screen() const {
  AdScreen screen;
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
    const State& s = *it->second;
    if (s.format == AdFormat::banner && s.phase == State::Phase::loaded) {
      screen.banner = s.size;
      screen.banner_position = s.position;
      break;
    }
  }
  if (const State* s = shown_state()) {
    AdScreen::Shown shown;
    shown.format = s->format;
    shown.rewarded = s->rewarded;
    shown.close_offered = s->close_offered;
    if (s->format == AdFormat::rewarded && !s->rewarded) {
      // A hair's tolerance: frame times summed in steps land just past a whole second.
      const double left = s->shown_at + kRewardAfter - now();
      shown.seconds_to_reward = std::max(0, static_cast<int>(std::ceil(left - 1e-6)));
    }
    screen.shown = shown;
  }
  return screen;
}

bool AdNetwork::press_close() {
  State* s = shown_state();
  if (!s || !s->close_offered) return false;
  schedule(*s, now(), {Event::Kind::closed});
  end_shown();
  return true;
}

void AdNetwork::queue_load(const std::string& unit, bool fill) { queued_loads_[unit].push_back(fill); }

void AdNetwork::queue_show(const std::string& unit, bool ok) { queued_shows_[unit].push_back(ok); }

bool AdNetwork::finish_shown() {
  State* s = shown_state();
  if (!s) return false;
  // The timers give way to the player who watched to the end: one reward, at once.
  std::erase_if(s->events, [](const Event& e) {
    return e.kind == Event::Kind::earned_reward || e.kind == Event::Kind::offer_close;
  });
  const double t = now();
  if (s->format == AdFormat::rewarded && !s->rewarded) schedule(*s, t, {Event::Kind::earned_reward});
  schedule(*s, t, {Event::Kind::closed});
  end_shown();
  return true;
}

int AdNetwork::requests(const std::string& unit) const {
  auto it = requests_.find(unit);
  return it == requests_.end() ? 0 : it->second;
}

std::string AdNetwork::banner_state() const {
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
    const State& s = *it->second;
    if (s.format != AdFormat::banner || s.phase == State::Phase::destroyed) continue;
    switch (s.phase) {
      case State::Phase::loaded:
        return "shown";
      case State::Phase::failed:
        return "failed";
      default:
        return "loading";  // asked for, or about to be
    }
  }
  return "none";
}

std::optional<AdNetwork::Strip> AdNetwork::banner_strip() const {
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
    const State& s = *it->second;
    if (s.format != AdFormat::banner || s.phase == State::Phase::destroyed) continue;
    if (s.phase == State::Phase::failed || s.size.height <= 0) return std::nullopt;
    return Strip{s.size, s.position};
  }
  return std::nullopt;
}

void AdNetwork::reset() {
  requests_.clear();
  // A new launch starts the network afresh; a start asked for by the last
  // launch would call back into objects that are gone.
  pending_init_.clear();
  initialized_ = false;
  ad_volume_ = 1;
}

}  // namespace pm
