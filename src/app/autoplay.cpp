/*
 * Plays one stage's claw machine by itself for a number of plays and totals what came of them.
 * run() boots the engine, fills the purse, loads the scene once every `visit` plays and calls
 * one_play(), which picks a body, steers the claw by pressing the game's own buttons and waits for
 * the start panel. Time advances through frames(), so body checks, the catch watch and error
 * collection happen on each simulated frame. The result comes from comparing the bodies present
 * before and after the play. The player's choices draw from their own random source, not the
 * engine's. The rest reads the command-line options and writes the totals as text or JSON.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/catch_watch.h"
#include "app/runtime.h"
#include "data/catalogue.h"
#include "data/coins.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/engine_tap.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/text_format.h"
#include "machine/claw_arms.h"
#include "machine/imi.h"
#include "machine/oya.h"
#include "physics/physics.h"
#include "ui/ui.h"

namespace pm::app {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kLongestPlay = 60;  // seconds from paying to the start panel's return
constexpr float kTravel = kClawTravel;
constexpr float kClawSpeed = 1;      // units a second, steered or falling
constexpr float kOpenAndFall = 7;    // seconds from the drop to the grab, about

// The cabinet's inside, and the chute's shaft below the floor (see machine_cabinet.part).
bool in_cabinet(const Vec3& p) {
  // The two volumes meet at y -0.3: a body at (0, -1, 0) is outside, while one at (2, -1, 2) is in
  // the shaft and still counts as inside.
  bool above_floor = p.x > -2.45f && p.x < 2.45f && p.z > -2.45f && p.z < 2.45f && p.y > -0.3f && p.y < 9.2f;
  bool in_shaft = p.x > 1.2f && p.x < 2.45f && p.z > 1.2f && p.z < 2.45f && p.y > -1.8f && p.y <= -0.3f;
  return above_floor || in_shaft;
}
// A body's centre below the floor's top, outside the chute's hole, has gone through it.
bool sunk(const Vec3& p) { return p.y < -0.05f && !(p.x > 1.25f && p.z > 1.25f); }
// A little wider than the hole sunk() allows for (1.15 against 1.25), so a body on the chute's
// edge is not picked as a target either.
bool over_chute(const Vec3& p) { return p.x > 1.15f && p.z > 1.15f; }

// The rig value a play is made with: what the right button's draw is told to
// give on a machine that draws one. A fixed rig draws nothing, so a rigged
// play there is made by setting the value after the press.
std::optional<int> forced_roll(int stage, RigMode rig) {
  const data::Machine* m = data::machine(stage);
  const std::optional<int> fair = m ? m->rig.fair_value() : std::nullopt;
  if (!fair) return std::nullopt;
  // nullopt means that the machine draws nothing. Callers ask for fair or rigged; natural is
  // handled before and must not come here, as it would get the fair value.
  return rig == RigMode::rigged ? 2 : *fair;
}
// The mode passed does not matter here: whether there is a value depends on the machine alone.
bool draws_rig(int stage) { return forced_roll(stage, RigMode::fair).has_value(); }

const char* rig_name(RigMode r) { return r == RigMode::natural ? "natural" : r == RigMode::fair ? "fair" : "rigged"; }
const char* target_name(TargetMode t) { return t == TargetMode::any ? "any" : t == TargetMode::prize ? "prize" : "top"; }
// Gives the same form that --aim takes, so that a run can be repeated from its printed totals.
std::string aim_name(const AutoplayOptions& o) {
  if (o.aim == AimMode::exact) return "exact";
  if (o.aim == AimMode::random) return "random";
  return "noise:" + format_number(o.aim_sigma);
}

// Works on a sorted copy, so the caller's order stays. Between two samples it interpolates: for 1,
// 2, 4, 8 and q 0.25, `at` is 0.75, so the result is 1 + (2 - 1) * 0.75 = 1.75. At q 1, `hi` is
// held to the last index. No samples give 0.
double quantile(std::vector<float> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  double at = q * static_cast<double>(v.size() - 1);
  auto lo = static_cast<std::size_t>(at);
  std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

// Copies of the name and tag, since a delivered body's object may be gone by the time the play is
// reported.
struct Body {
  std::string name, tag;
};

// One session on a borrowed engine. The claw and target pointers belong to the loaded scene and
// must not outlive it.
class Player {
 public:
  Player(Engine& engine, const AutoplayOptions& options, std::ostream& out)
      : engine_(engine), options_(options), out_(out), aim_(options.seed ^ 0xa11a11a11ull) {}

  // An unknown stage or a failed boot returns early with one error counted and no totals line. A
  // scene that fails to load later only ends the loop, and the totals so far are still printed.
  AutoplayTotals run() {
    auto wall_start = std::chrono::steady_clock::now();
    const data::Machine* machine = data::machine(options_.stage);
    if (!machine) {
      out_ << "autoplay: no stage " << options_.stage << "\n";
      ++totals_.errors;
      return totals_;
    }
    scene_ = std::string(machine->scene);
    if (std::string e = boot(engine_); !e.empty()) {
      out_ << "autoplay: " << e << "\n";
      ++totals_.errors;
      return totals_;
    }
    frames(2);
    // A purse for the whole session, paid from as a player pays.
    data::Coins::set(engine_, options_.plays * machine->coins_per_play);
    // At least 1, because the loop takes a remainder by it.
    const int visit = std::max(options_.visit, 1);
    for (int play = 1; play <= options_.plays; ++play) {
      // With `visit` 3 the scene is loaded anew before plays 1, 4, 7 and so on; the plays between
      // go on with the pile as the last one left it.
      if ((play - 1) % visit == 0 && !enter()) break;
      one_play(play);
    }
    totals_.simulated_seconds = simulated_;
    totals_.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    out_ << (options_.json ? format_totals_json(options_, totals_) : format_totals(options_, totals_)) << "\n";
    return totals_;
  }

 private:
  bool enter() {
    if (std::string e = engine_.load_scene_now(scene_); !e.empty()) {
      out_ << "autoplay: " << e << "\n";
      ++totals_.errors;
      return false;
    }
    applauded_ = false;
    // Set again on each visit, as the component belongs to the scene just loaded.
    if (options_.no_slip)
      if (auto* arms = engine_.find_component<machine::ClawArms>()) arms->slips = false;
    frames(30);  // the machine opens and its pile settles
    // Until here claw_ may still point into the scene before. Nothing that runs in the settling
    // frames may use it: watching_ is false then, and check_bodies() does not read it.
    claw_ = engine_.find_component<machine::oya>();
    return claw_ != nullptr;
  }

  // All simulated time passes through here. Running the engine elsewhere would leave frames out of
  // the totals and let the body checks and the catch watch miss them.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      engine_.run_frame(kFrame);
      // The time is taken before the checks below, so the worst frame measures the engine alone.
      totals_.worst_frame_ms = std::max(
          totals_.worst_frame_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      simulated_ += kFrame;
      check_bodies();
      if (watching_) catch_.frame(engine_, claw_);
      for (auto& e : engine_.take_errors()) {
        ++totals_.errors;
        out_ << "autoplay: " << e << "\n";
      }
    }
  }

  // Loose bodies: dynamic, shown, not part of the claw.
  bool loose(const GameObject& o) const { return loose_body(o, claw_); }

  // Each body is reported once for each kind of trouble, however many frames it lasts; the key is
  // a kind letter and the body's serial. The kinds are tested in order. A position that is not a
  // number fails the cabinet's comparisons too, so it must be caught first or it would count as an
  // escape. sunk() then sees only bodies inside the cabinet, which means those just under the
  // floor, between y -0.3 and -0.05.
  void check_bodies() {
    for (GameObject* o : engine_.objects()) {
      auto* rb = o->get<RigidBody>();
      if (!rb || rb->kinematic || o->removal_requested()) continue;
      Vec3 p = o->position();
      std::uint64_t id = o->serial();
      if (!is_finite(p)) {
        if (flagged_.insert({'n', id}).second) ++totals_.non_finite, report(*o, "has a non-finite position");
      } else if (!in_cabinet(p)) {
        if (flagged_.insert({'e', id}).second) ++totals_.escaped, report(*o, "left the cabinet");
      } else if (sunk(p)) {
        if (flagged_.insert({'s', id}).second) ++totals_.sunk, report(*o, "went through the floor");
      }
    }
  }

  void report(const GameObject& o, const char* what) {
    Vec3 p = o.position();
    out_ << "autoplay: body " << o.name() << " " << what << " at " << p.x << "," << p.y << "," << p.z << "\n";
  }

  // --- the catch: bodies carried up in the claw's arms

  // --- choosing where to aim

  // How easy a body looks to grab: room around it, and lying on top.
  struct Candidate {
    // Used only within choose_target(), with no frame run in between, so the plain pointer stays
    // valid.
    GameObject* object;
    float score;
    int rank;
  };

  // 0 means no prize. On a machine with variants only the S tag counts, as 6, which is also the
  // index of S in the `won` totals.
  int rank_of(const GameObject& o) const {
    const data::Machine* m = data::machine(options_.stage);
    if (m && m->variants) return o.tag() == data::rank_tag(data::Rank::S) ? 6 : 0;
    auto r = data::rank_for_tag(o.tag());
    return r ? static_cast<int>(*r) : 0;
  }

  // Takes two passes, because a body outside the claw's reach is no target but still crowds those
  // that are.
  std::vector<Candidate> candidates() {
    std::vector<GameObject*> bodies;
    for (GameObject* o : engine_.objects())
      if (loose(*o)) bodies.push_back(o);
    std::vector<Candidate> out;
    for (GameObject* o : bodies) {
      Vec3 p = o->position();
      if (p.y > 1.2f || p.x < -2.0f || p.z < -2.0f || p.x > 2.0f || p.z > 2.0f || over_chute(p)) continue;
      // Room beyond 2 units earns nothing more, so among well separated bodies the height decides.
      float room = 2;
      for (GameObject* other : bodies) {
        if (other == o) continue;
        Vec3 q = other->position();
        room = std::min(room, std::hypot(q.x - p.x, q.z - p.z));
      }
      // The barrier round the chute, the boards along the walls and the end
      // of the claw's travel crowd the arms as much as a body does.
      const float from_barrier = std::hypot(std::max(1.2f - p.x, 0.0f), std::max(1.2f - p.z, 0.0f));
      // The distances to the barrier and walls weigh one and a half times, so a wall counts as
      // less of an obstacle than a body equally far away. At x -1.5 the left side allows (-1.5 +
      // 1.9) * 1.5 = 0.6, whatever space there is elsewhere.
      room = std::min({room, from_barrier * 1.5f, (p.x + 1.9f) * 1.5f, (p.z + 1.9f) * 1.5f, (2.0f - p.x) * 1.5f,
                       (2.0f - p.z) * 1.5f});
      // Height adds to room one for one: a body at y 0.5 with 0.8 of room scores 1.3, ahead of one
      // at y 0.1 with 1.1.
      out.push_back({o, room + p.y, rank_of(*o)});
    }
    return out;
  }

  GameObject* choose_target() {
    std::vector<Candidate> all = candidates();
    std::vector<Candidate> pool;
    if (options_.target == TargetMode::prize) {
      for (const Candidate& c : all)
        if (c.rank > 0) pool.push_back(c);
    } else if (options_.target == TargetMode::top) {
      // When no candidate is a prize, the best rank is 0 and all of them are in the pool.
      int best = 0;
      for (const Candidate& c : all) best = std::max(best, c.rank);
      for (const Candidate& c : all)
        if (c.rank == best) pool.push_back(c);
    }
    // The target mode is a preference: with no prize in reach the player still plays, for anything
    // it can reach.
    if (pool.empty()) pool = all;
    // With nothing in reach there is no target, and aim_at() falls back to a random point.
    if (pool.empty()) return nullptr;
    // A player picks among the few that look easiest.
    std::stable_sort(pool.begin(), pool.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    const int few = std::min<int>(3, static_cast<int>(pool.size()));
    return pool[static_cast<std::size_t>(aim_.range(0, few - 1))].object;
  }

  // A float holds every whole number up to 2^24 exactly, so this is the finest step that loses
  // nothing in the conversion.
  float uniform() { return static_cast<float>(aim_.range(0, 1 << 24)) / static_cast<float>(1 << 24); }
  float gaussian() {
    // Box-Muller, on the player's own source.
    float u = std::max(uniform(), 1e-7f), v = uniform();
    // The floor of 1e-7 under u keeps the logarithm finite and bounds the result at about 5.7:
    // with a sigma of 0.1 the aim is never off by more than 0.57 on either axis.
    return std::sqrt(-2 * std::log(u)) * std::cos(6.2831853f * v);
  }

  Vec3 aim_at(GameObject* target) {
    // The aim is not clamped here for a target or noise; one_play() clamps it to the claw's travel
    // while steering.
    if (options_.aim == AimMode::random || !target)
      return {-kTravel + 2 * kTravel * uniform(), 0, -kTravel + 2 * kTravel * uniform()};
    Vec3 p = target->position();
    if (options_.aim == AimMode::noise) {
      p.x += gaussian() * options_.aim_sigma;
      p.z += gaussian() * options_.aim_sigma;
    }
    return p;
  }

  // --- the controls

  GameObject* named(const char* name) {
    // A missing control counts as an error but does not end the session: press() and release()
    // ignore null, and the play runs on without it.
    GameObject* o = engine_.find(name);
    if (!o) {
      out_ << "autoplay: no shown control " << name << "\n";
      ++totals_.errors;
    }
    return o;
  }
  void press(GameObject* control) {
    if (auto* b = control ? control->get<Button>() : nullptr) b->pointer_down();
  }
  void release(GameObject* control) {
    if (auto* b = control ? control->get<Button>() : nullptr) b->pointer_up(true);
  }
  // The tap is told the same name and value, so that a recording can apply them through the same
  // function. The refusal text is dropped; the one caller passes a value that is within range.
  void set_by_hand(std::string_view what, int value) {
    apply_autoplay_note(engine_, what, value);
    if (EngineTap* tap = engine_.tap()) tap->noted(what, value);
  }
  void click(GameObject* control) {
    press(control);
    release(control);
  }
  // Frames while `more` holds (at least one, at most the claw's whole travel).
  template <class F>
  void steer(F&& more) {
    // 4 * 60 frames are four units at the claw's speed. The limit matters when the claw never gets
    // where it should; without a claw the condition is false and the button is held for a single
    // frame.
    int n = 0;
    do {
      frames(1);
    } while (++n < 4 * 60 && more());
  }
  // Looks among hidden objects too and then asks whether the first match is shown, so a hidden
  // panel is an ordinary no, not the error that named() would count.
  bool shown(const char* name) {
    auto all = engine_.find_all(name);
    return !all.empty() && all.front()->shown();
  }

  // Unlike check_bodies() this includes kinematic bodies. One already marked for removal counts as
  // gone, so a body that has just dropped into the chute is missing from the list after the play.
  std::map<std::uint64_t, Body> bodies() {
    std::map<std::uint64_t, Body> out;
    for (GameObject* o : engine_.objects())
      if (o->get<RigidBody>() && !o->removal_requested()) out[o->serial()] = {o->name(), o->tag()};
    return out;
  }

  // The order matters: target, body list and balance are taken before paying, the rig is set
  // around the right button's press, the catch is watched from the back button until the start
  // panel returns, and only then are the bodies compared and the result panel closed.
  void one_play(int number) {
    ++totals_.plays;
    GameObject* target = choose_target();
    const Vec3 aim = aim_at(target);
    const std::string aimed_at = target ? target->name() : "-";  // the body may be gone by the end
    const auto before = bodies();
    const double coins_before = data::Coins::balance(engine_);
    catch_.clear();

    click(named("PayButton"));
    frames(1);
    const bool natural = options_.rig == RigMode::natural;
    // Told to the engine with no frame between this and the right button's press, so that no
    // frame's own draws come in between.
    if (!natural && draws_rig(options_.stage)) engine_.random().force(*forced_roll(options_.stage, options_.rig));
    // The claw sits at x and z 1.8 and moves one unit a second while a button
    // is held; a player lets go once it is over the aim. A body that moves
    // (stage 3's platform) is led: aimed where it will be when the claw,
    // still to come back and fall, reaches it.
    const Vec3 offset = target ? aim - target->position() : Vec3{};
    // A Ref and not a pointer, as the body may go while the claw is being steered; aim_now() then
    // keeps to the first aim.
    Ref<GameObject> followed(target);
    GameObject* claw = claw_ ? claw_->uwa.get() : nullptr;
    // The offset carries the aiming noise, drawn once for the play, so the aim follows the body
    // without jittering from frame to frame. With the claw at z 1.8 and the body at z -1, the lead
    // is 7 + 2.8 = 9.8 seconds; a body moving at 0.05 units a second is aimed at 0.49 units ahead.
    auto aim_now = [&] {
      if (!followed || options_.aim == AimMode::random) return aim;
      const Vec3 p = followed->position();
      float lead = kOpenAndFall;
      if (claw) lead += std::max(claw->position().z - p.z, 0.0f) / kClawSpeed;
      const auto* rb = followed->get<RigidBody>();
      return p + offset + (rb ? rb->velocity() * lead : Vec3{});
    };
    GameObject* right_button = named("RightButton");
    press(right_button);
    if (!natural && !draws_rig(options_.stage) && options_.rig == RigMode::rigged) set_by_hand("rig", 2);
    // The claw moves 1/60 unit a frame, so letting go within half a step lands as near as whole
    // frames allow: from 1.8 to an aim of 1.0 is 48 frames. Without the clamp an aim beyond the
    // travel would hold the button to steer()'s limit.
    steer([&] { return claw && claw->position().x - std::clamp(aim_now().x, -kTravel, kTravel) > 0.5f / 60; });
    release(right_button);
    frames(1);
    const int rig = machine::oya::atarikana(engine_);
    // On before the back button is pressed, so that the whole fall, grab and return are watched.
    watching_ = true;
    GameObject* back_button = named("BackButton");
    press(back_button);
    steer([&] { return claw && claw->position().z - std::clamp(aim_now().z, -kTravel, kTravel) > 0.5f / 60; });
    release(back_button);
    frames(1);

    auto panels = engine_.find_all("StartPanel");  // hidden while the play runs
    GameObject* start_panel = panels.empty() ? nullptr : panels.front();
    double waited = 0;
    // Looks every six frames, a tenth of a second. If the panel is not found or does not return,
    // the play is given up after 60 simulated seconds and counted as stuck.
    while (waited < kLongestPlay && !(start_panel && start_panel->shown())) {
      frames(6);
      waited += 6 * kFrame;
    }
    watching_ = false;
    const bool unfinished = waited >= kLongestPlay;
    if (unfinished) ++totals_.stuck;

    const auto after = bodies();
    std::string reached;
    bool prize = false;
    // A body that was there before and is not now is taken to have reached the chute. The totals
    // count bodies and plays apart: two bodies gone, one of them a prize, add 2 to
    // bodies_delivered, but 1 each to delivered, prize_plays and that prize's rank.
    for (const auto& [serial, body] : before) {
      if (after.count(serial)) continue;
      reached += (reached.empty() ? "" : " ") + body.name + "(" + body.tag + ")";
      ++totals_.bodies_delivered;
      if (const data::Prize* won = data::prize_for_tag(options_.stage, body.tag, 1)) {
        prize = true;
        ++totals_.won[static_cast<std::size_t>(won->rank)];
      }
    }
    if (!reached.empty()) ++totals_.delivered;
    if (prize) ++totals_.prize_plays;

    const std::set<std::uint64_t>& carried_home = catch_.carried_home();
    const std::string catch_text = catch_.text([&](std::uint64_t serial) { return after.count(serial) == 0; });
    for (std::uint64_t serial : carried_home) {
      ++totals_.carried_home;
      // Chooses which counter to raise: a body still present was dropped outside the chute. The
      // two together therefore make up carried_home.
      ++(after.count(serial) ? totals_.released_outside : totals_.carried_in_chute);
    }
    for (float h : catch_.slips()) totals_.slips.push_back(h);

    std::string panel = "none";
    // Whichever result is shown is closed here, before the next play presses the pay button.
    if (shown("WinPanel")) {
      ++totals_.win_panels;
      auto all = engine_.find_all("WinTitle");
      panel = "win";
      if (!all.empty())
        if (auto* t = all.front()->get<Text>()) panel += " \"" + t->text + "\"";
      click(named("ResultClose"));
    } else if (shown("MissPanel")) {
      ++totals_.miss_panels;
      panel = "miss";
      click(named("MissClose"));
    }
    frames(1);
    if (auto* sensor = engine_.find_component<machine::imi>(); sensor && sensor->no && !applauded_) {
      // Counted at most once a visit; enter() clears the flag with the new scene.
      applauded_ = true;
      ++totals_.applause;
    }
    if (!options_.quiet)
      out_ << "play " << number << ": rig " << rig << ", aimed at " << aimed_at << " (" << format_number(std::round(aim.x * 100) / 100)
           << "," << format_number(std::round(aim.z * 100) / 100) << "), catch " << catch_text << ", chute "
           << (reached.empty() ? "-" : reached) << ", panel " << panel << ", coins " << data::coin_text(coins_before)
           << " -> " << data::coin_text(data::Coins::balance(engine_)) << (unfinished ? ", did not end" : "") << "\n";
  }

  Engine& engine_;
  AutoplayOptions options_;
  std::ostream& out_;
  Random aim_;  // the player's own choices, apart from the game's draws
  std::string scene_;
  machine::oya* claw_ = nullptr;
  AutoplayTotals totals_;
  // Kept for the whole session, not cleared between visits.
  std::set<std::pair<char, std::uint64_t>> flagged_;
  double simulated_ = 0;
  bool watching_ = false;
  bool applauded_ = false;
  CatchWatch catch_;
};

// A total of nothing gives 0.0% instead of a division by zero.
std::string percent(int n, int of) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f%%", of ? 100.0 * n / of : 0.0);
  return b;
}

}  // namespace

// These are the options that parse_autoplay_option() reads with a value; a new one has to be added
// in both places.
bool is_autoplay_option(const std::string& name) {
  return name == "--stage" || name == "--plays" || name == "--seed" || name == "--rig" || name == "--aim" ||
         name == "--target" || name == "--visit";
}

// Returns an empty text on success, or else the message to show. `o` is changed only once the
// value has passed its checks.
std::string parse_autoplay_option(const std::string& name, const std::string& value, AutoplayOptions& o) {
  if (name == "--rig") {
    if (value == "natural") o.rig = RigMode::natural;
    else if (value == "fair") o.rig = RigMode::fair;
    else if (value == "rigged") o.rig = RigMode::rigged;
    else return "--rig expects natural, fair or rigged, got '" + value + "'";
    return "";
  }
  if (name == "--aim") {
    if (value == "exact") o.aim = AimMode::exact;
    else if (value == "random") o.aim = AimMode::random;
    else if (value.starts_with("noise:")) {
      auto sigma = parse_float(value.substr(6));
      // The finite test is needed for "nan", which neither comparison would refuse.
      if (!sigma || !std::isfinite(*sigma) || *sigma < 0 || *sigma > 10)
        return "--aim noise:SIGMA expects SIGMA from 0 to 10 world units, got '" + value + "'";
      o.aim = AimMode::noise;
      o.aim_sigma = *sigma;
    } else {
      return "--aim expects exact, noise:SIGMA or random, got '" + value + "'";
    }
    return "";
  }
  if (name == "--target") {
    if (value == "any") o.target = TargetMode::any;
    else if (value == "prize") o.target = TargetMode::prize;
    else if (value == "top") o.target = TargetMode::top;
    else return "--target expects any, prize or top, got '" + value + "'";
    return "";
  }
  // Read once for the number options below; text that is not a number leaves `n` empty, and each
  // branch refuses it with its own message.
  auto n = parse_int(value);
  if (name == "--stage") {
    if (!n || *n < 1 || *n > data::stage_count())
      return "--stage expects 1 to " + std::to_string(data::stage_count()) + ", got '" + value + "'";
    o.stage = *n;
  } else if (name == "--plays") {
    if (!n || *n < 1 || *n > 100000) return "--plays expects 1 to 100000, got '" + value + "'";
    o.plays = *n;
  } else if (name == "--visit") {
    if (!n || *n < 1 || *n > 100000) return "--visit expects 1 to 100000 plays, got '" + value + "'";
    o.visit = *n;
  } else if (name == "--seed") {
    if (!n || *n < 0) return "--seed expects a number of 0 or more, got '" + value + "'";
    o.seed = static_cast<std::uint64_t>(*n);
  } else {
    return "unknown autoplay option " + name;
  }
  return "";
}

std::string format_totals(const AutoplayOptions& o, const AutoplayTotals& t) {
  std::string won;
  // Runs from S at 6 down to E at 1. Index 0, which rank_of() uses for no prize, is not printed.
  for (int r = 6; r >= 1; --r) {
    if (!won.empty()) won += " ";
    won += std::string(data::rank_tag(static_cast<data::Rank>(r))) + " " + std::to_string(t.won[static_cast<std::size_t>(r)]);
  }
  char slips[160];
  std::snprintf(slips, sizeof slips, "slips %zu (heights min %.2f, quartiles %.2f %.2f %.2f, max %.2f)", t.slips.size(),
                quantile(t.slips, 0), quantile(t.slips, 0.25), quantile(t.slips, 0.5), quantile(t.slips, 0.75),
                quantile(t.slips, 1));
  // The factor is simulated time over wall time: 600 seconds simulated in 12 print as 50x.
  char tail[200];
  std::snprintf(tail, sizeof tail, "%.0f s simulated in %.1f s (%.0fx), worst frame %.2f ms", t.simulated_seconds,
                t.wall_seconds, t.wall_seconds > 0 ? t.simulated_seconds / t.wall_seconds : 0.0, t.worst_frame_ms);
  return "stage " + std::to_string(o.stage) + ", " + std::to_string(t.plays) + " plays, rig " + rig_name(o.rig) +
         ", aim " + aim_name(o) + ", target " + target_name(o.target) + ", visit " + std::to_string(o.visit) +
         (o.no_slip ? ", rigged grip never slips" : "") + ", seed " + std::to_string(o.seed) + ": a prize won in " + std::to_string(t.prize_plays) + " (" +
         percent(t.prize_plays, t.plays) + "), won " + won + "; a body reached the chute in " +
         std::to_string(t.delivered) + " (" + percent(t.delivered, t.plays) + "), " + std::to_string(t.bodies_delivered) +
         " bodies; win panels " + std::to_string(t.win_panels) + ", miss panels " + std::to_string(t.miss_panels) +
         "; catches carried home " + std::to_string(t.carried_home) + ", in the chute " +
         std::to_string(t.carried_in_chute) + " (" + percent(t.carried_in_chute, t.carried_home) + "), fell outside " +
         std::to_string(t.released_outside) + "; " + slips + "; applause " + std::to_string(t.applause) +
         "; did not end " + std::to_string(t.stuck) + "; bodies out of the cabinet " + std::to_string(t.escaped) +
         ", through a floor " + std::to_string(t.sunk) + ", non-finite " + std::to_string(t.non_finite) + "; errors " +
         std::to_string(t.errors) + "; " + tail;
}

std::string format_totals_json(const AutoplayOptions& o, const AutoplayTotals& t) {
  char b[2048];
  // The arguments must keep the order of the keys, with `won` running from 6 for S down to 1 for
  // E. Texts go in without escaping, which holds because they are fixed words or "noise:" and a
  // number.
  std::snprintf(
      b, sizeof b,
      "{\"stage\": %d, \"plays\": %d, \"rig\": \"%s\", \"aim\": \"%s\", \"target\": \"%s\", \"visit\": %d, "
      "\"seed\": %llu, \"prize_plays\": %d, \"won\": {\"S\": %d, \"A\": %d, \"B\": %d, \"C\": %d, \"D\": %d, "
      "\"E\": %d}, \"delivered_plays\": %d, \"bodies_delivered\": %d, \"win_panels\": %d, \"miss_panels\": %d, "
      "\"carried_home\": %d, \"carried_home_in_chute\": %d, \"released_outside_chute\": %d, \"slips\": {\"count\": "
      "%zu, \"min\": %.3f, \"q1\": %.3f, \"median\": %.3f, \"q3\": %.3f, \"max\": %.3f}, \"applause\": %d, "
      "\"escapes\": %d, \"through_floor\": %d, \"non_finite\": %d, \"unfinished\": %d, \"errors\": %d, "
      "\"simulated_s\": %.1f, \"wall_s\": %.2f, \"times_real_time\": %.1f, \"worst_frame_ms\": %.3f}",
      o.stage, t.plays, rig_name(o.rig), aim_name(o).c_str(), target_name(o.target), o.visit,
      static_cast<unsigned long long>(o.seed), t.prize_plays, t.won[6], t.won[5], t.won[4], t.won[3], t.won[2], t.won[1],
      t.delivered, t.bodies_delivered, t.win_panels, t.miss_panels, t.carried_home, t.carried_in_chute,
      t.released_outside, t.slips.size(), quantile(t.slips, 0), quantile(t.slips, 0.25), quantile(t.slips, 0.5),
      quantile(t.slips, 0.75), quantile(t.slips, 1), t.applause, t.escaped, t.sunk, t.non_finite, t.stuck, t.errors,
      t.simulated_seconds, t.wall_seconds, t.wall_seconds > 0 ? t.simulated_seconds / t.wall_seconds : 0.0,
      t.worst_frame_ms);
  return b;
}

// Used for a live play and for values a replay carries, so it checks before it sets: a refused
// name or value leaves the rig as it was. An empty result means that it was set.
std::string apply_autoplay_note(Engine& engine, std::string_view what, int value) {
  if (what != "rig") return "'" + std::string(what) + "' is not a value a replay can set";
  if (value < 0 || value > 100) return "a rig value of " + std::to_string(value) + " is out of range";
  machine::oya::atarikana(engine) = value;
  return "";
}

AutoplayTotals autoplay(Engine& engine, const AutoplayOptions& options, std::ostream& out) {
  // Each call has a new Player, so no totals or flags carry over between sessions; the engine and
  // what it holds are the caller's.
  return Player(engine, options, out).run();
}

}  // namespace pm::app
