#include "app/autoplay.h"

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "data/catalogue.h"
#include "data/coins.h"
#include "lobby/ikerude.h"
#include "machine/oya.h"
#include "physics/physics.h"
#include "engine/random.h"
#include "ui/ui.h"

namespace pm::app {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kLongestPlay = 60;  // seconds from paying to the start panel's return

// The cabinet's inside, and the chute's shaft below the floor (see machine_cabinet.part).
bool in_cabinet(const Vec3& p) {
  bool above_floor = p.x > -2.45f && p.x < 2.45f && p.z > -2.45f && p.z < 2.45f && p.y > -0.3f && p.y < 9.2f;
  bool in_shaft = p.x > 1.2f && p.x < 2.45f && p.z > 1.2f && p.z < 2.45f && p.y > -1.8f && p.y <= -0.3f;
  return above_floor || in_shaft;
}
// A body's centre below the floor's top, outside the chute's hole, has gone through it.
bool sunk(const Vec3& p) { return p.y < -0.05f && !(p.x > 1.25f && p.z > 1.25f); }

// The rig value a play is made with: what the right button's draw is told to
// give on stages 1 to 4. Stage 5 draws nothing (its value is always 1), so a
// rigged play there is made by setting the value after the press.
int forced_roll(int stage, RigMode rig) {
  if (rig == RigMode::rigged) return 2;
  return stage == 1 ? 0 : 1;
}

class Player {
 public:
  Player(Engine& engine, const AutoplayOptions& options, std::ostream& out)
      : engine_(engine), options_(options), out_(out), aim_(options.seed ^ 0xa11a11a11ull) {}

  AutoplayTotals run() {
    auto wall_start = std::chrono::steady_clock::now();
    const data::Machine* machine = data::machine(options_.stage);
    if (!machine) {
      out_ << "autoplay: no stage " << options_.stage << "\n";
      return totals_;
    }
    scene_ = std::string(machine->scene);
    if (std::string e = boot(engine_); !e.empty()) {
      out_ << "autoplay: " << e << "\n";
      return totals_;
    }
    frames(2);
    // A purse for the whole session, paid from as a player pays.
    lobby::ikerude::money = static_cast<float>(options_.plays * machine->coins_per_play);
    for (int play = 1; play <= options_.plays; ++play) {
      if ((play - 1) % kPlaysPerVisit == 0) enter();
      one_play(play);
    }
    totals_.simulated_seconds = simulated_;
    totals_.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    print_totals();
    return totals_;
  }

 private:
  void enter() {
    if (std::string e = engine_.load_scene_now(scene_); !e.empty()) {
      out_ << "autoplay: " << e << "\n";
      ++totals_.errors;
      return;
    }
    frames(30);  // the machine opens and its pile settles
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_.run_frame(kFrame);
      simulated_ += kFrame;
      check_bodies();
      for (auto& e : engine_.take_errors()) {
        ++totals_.errors;
        out_ << "autoplay: " << e << "\n";
      }
    }
  }

  void check_bodies() {
    for (GameObject* o : engine_.objects()) {
      auto* rb = o->get<RigidBody>();
      if (!rb || rb->kinematic || o->removal_requested()) continue;
      Vec3 p = o->position();
      std::string id = std::to_string(o->serial());
      if (!is_finite(p)) {
        if (flagged_.insert("n" + id).second) ++totals_.non_finite, report(*o, "has a non-finite position");
      } else if (!in_cabinet(p)) {
        if (flagged_.insert("e" + id).second) ++totals_.escaped, report(*o, "left the cabinet");
      } else if (sunk(p)) {
        if (flagged_.insert("s" + id).second) ++totals_.sunk, report(*o, "went through the floor");
      }
    }
  }

  void report(const GameObject& o, const char* what) {
    Vec3 p = o.position();
    out_ << "autoplay: body " << o.name() << " " << what << " at " << p.x << "," << p.y << "," << p.z << "\n";
  }

  GameObject* named(const char* name) {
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
  void click(GameObject* control) {
    press(control);
    release(control);
  }

  // The bodies a player could aim at: at rest in the pile within the claw's reach.
  GameObject* choose_target() {
    std::vector<GameObject*> ranked, any;
    for (GameObject* o : engine_.objects()) {
      auto* rb = o->get<RigidBody>();
      if (!rb || rb->kinematic || o->removal_requested() || !o->shown() || o->get<machine::oya>()) continue;
      Vec3 p = o->position();
      if (p.y > 1.0f || p.x < -2.0f || p.z < -2.0f || p.x > 1.8f || p.z > 1.8f) continue;
      any.push_back(o);
      if (data::rank_for_tag(o->tag())) ranked.push_back(o);
    }
    // Where the prizes can be seen (stages 3 and 4) a player aims at one.
    bool visible = options_.stage == 3 || options_.stage == 4;
    std::vector<GameObject*>& pool = visible && !ranked.empty() ? ranked : any;
    if (pool.empty()) return nullptr;
    return pool[static_cast<std::size_t>(aim_.range(0, static_cast<int>(pool.size()) - 1))];
  }

  std::set<std::string> bodies() {
    std::set<std::string> out;
    for (GameObject* o : engine_.objects())
      if (o->get<RigidBody>() && !o->removal_requested()) out.insert(o->name() + "(" + o->tag() + ")");
    return out;
  }

  void hold(GameObject* button, int n) {
    press(button);
    frames(std::max(n, 1));
    release(button);
    frames(1);
  }

  void one_play(int number) {
    ++totals_.plays;
    GameObject* target = choose_target();
    Vec3 aim = target ? target->position() : Vec3{0, 0, 0};
    const std::string aimed_at = target ? target->name() : "-";  // the body may be gone by the end
    std::set<std::string> before = bodies();
    float coins_before = lobby::ikerude::money;

    click(named("PayButton"));
    frames(1);
    bool natural = options_.rig == RigMode::natural;
    if (!natural && options_.stage != 5) engine_.random().force(forced_roll(options_.stage, options_.rig));
    // The claw sits at x 1.8 and moves one unit a second while a button is held.
    int right = static_cast<int>(std::lround((1.8f - std::max(aim.x, -1.8f)) * 60));
    int back = static_cast<int>(std::lround((1.8f - std::max(aim.z, -1.8f)) * 60));
    GameObject* right_button = named("RightButton");
    press(right_button);
    if (!natural && options_.stage == 5 && options_.rig == RigMode::rigged) machine::oya::atarikana = 2;
    frames(std::max(right, 1));
    release(right_button);
    frames(1);
    int rig = machine::oya::atarikana;
    hold(named("BackButton"), back);

    auto panels = engine_.find_all("StartPanel");  // hidden while the play runs
    GameObject* start_panel = panels.empty() ? nullptr : panels.front();
    double waited = 0;
    while (waited < kLongestPlay && !(start_panel && start_panel->shown())) {
      frames(6);
      waited += 6 * kFrame;
    }
    if (waited >= kLongestPlay) ++totals_.stuck;

    std::set<std::string> after = bodies();
    std::string reached;
    for (const std::string& b : before)
      if (!after.count(b)) reached += (reached.empty() ? "" : " ") + b;
    if (!reached.empty()) ++totals_.delivered;

    std::string panel = "none";
    auto shown = [&](const char* name) {
      auto all = engine_.find_all(name);
      return !all.empty() && all.front()->shown();
    };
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
    if (!options_.quiet)
      out_ << "play " << number << ": rig " << rig << ", aimed at " << aimed_at
           << ", chute " << (reached.empty() ? "-" : reached) << ", panel " << panel << ", coins "
           << data::coin_text(coins_before) << " -> " << data::coin_text(lobby::ikerude::money)
           << (waited >= kLongestPlay ? ", did not end" : "") << "\n";
  }

  void print_totals() {
    const AutoplayTotals& t = totals_;
    auto pct = [&](int n) { return t.plays ? 100.0 * n / t.plays : 0.0; };
    char line[512];
    std::snprintf(line, sizeof line,
                  "stage %d, %d plays, rig %s, seed %llu: a body reached the chute in %d (%.1f%%); win panels %d, miss "
                  "panels %d; did not end %d; bodies out of the cabinet %d, through a floor %d, non-finite %d; "
                  "errors %d; %.0f s simulated in %.1f s (%.0fx)\n",
                  options_.stage, t.plays,
                  options_.rig == RigMode::natural ? "natural" : options_.rig == RigMode::fair ? "fair" : "rigged",
                  static_cast<unsigned long long>(options_.seed), t.delivered, pct(t.delivered), t.win_panels,
                  t.miss_panels, t.stuck, t.escaped, t.sunk, t.non_finite, t.errors, simulated_, t.wall_seconds,
                  t.wall_seconds > 0 ? simulated_ / t.wall_seconds : 0.0);
    out_ << line;
  }

  Engine& engine_;
  AutoplayOptions options_;
  std::ostream& out_;
  Random aim_;  // the player's own choices, apart from the game's draws
  std::string scene_;
  AutoplayTotals totals_;
  std::set<std::string> flagged_;
  double simulated_ = 0;
};

}  // namespace

AutoplayTotals autoplay(Engine& engine, const AutoplayOptions& options, std::ostream& out) {
  return Player(engine, options, out).run();
}

}  // namespace pm::app
