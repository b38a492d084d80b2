#include "app/catch_watch.h"

#include <cmath>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/text_format.h"
#include "machine/oya.h"
#include "physics/physics.h"

namespace pm::app {

namespace {
constexpr float kReachBelowHub = 1.3f;  // how far below the claw's hub a catch may hang
}  // namespace

bool loose_body(const GameObject& o, const machine::oya* claw) {
  if (o.removal_requested() || !o.shown()) return false;
  const auto* rb = o.get<RigidBody>();
  if (!rb || rb->kinematic || o.get<HingeJoint>()) return false;
  return !(claw && o.parent() && &claw->object() == o.parent());
}

void CatchWatch::clear() {
  home_seen_ = false;
  held_.clear();
  carried_home_.clear();
  slips_.clear();
}

void CatchWatch::frame(Engine& engine, const machine::oya* claw_) {
  const Animator* rig = claw_ ? claw_->uwa2.get() : nullptr;
  GameObject* claw = claw_ ? claw_->uwa.get() : nullptr;
  if (!rig || !claw) return;
  const std::string& state = rig->state();
  const bool carrying = state == "Lift" || state == "Rigged";
  if (state == "Release" && !home_seen_) {
    home_seen_ = true;
    for (auto& [serial, height] : held_) carried_home_.insert(serial);
    held_.clear();
  }
  if (!carrying) return;
  const Vec3 c = claw->position();
  std::set<std::uint64_t> now;
  for (GameObject* o : engine.objects()) {
    if (!loose_body(*o, claw_)) continue;
    const Vec3 p = o->position();
    const float dx = p.x - c.x, dz = p.z - c.z;
    // Within the arms' reach under the hub: a capsule the long prongs hold
    // by their tips hangs almost a metre below it.
    if (dx * dx + dz * dz < 0.4f * 0.4f && p.y < c.y && p.y > c.y - kReachBelowHub && p.y > 0.9f) {
      held_[o->serial()] = p.y;
      now.insert(o->serial());
    }
  }
  for (auto it = held_.begin(); it != held_.end();) {
    if (now.count(it->first)) {
      ++it;
      continue;
    }
    // Let go as the claw stops at home, just before it opens, it was
    // carried home; anywhere else, over the chute's rim too, it slipped.
    if (std::abs(c.x - kClawTravel) < 0.05f && std::abs(c.z - kClawTravel) < 0.05f) carried_home_.insert(it->first);
    else slips_.push_back(it->second);
    it = held_.erase(it);
  }
}

std::string CatchWatch::home_text(int in_chute) const {
  const int outside = static_cast<int>(carried_home_.size()) - in_chute;
  return "home, " + std::to_string(in_chute) + " in the chute" + (outside ? ", " + std::to_string(outside) + " outside" : "");
}

std::string CatchWatch::with_slips(std::string text) const {
  for (float h : slips_)
    text = (text == "none" ? "" : text + "; ") + "slipped at " + format_number(std::round(h * 100) / 100);
  return text;
}

}  // namespace pm::app
