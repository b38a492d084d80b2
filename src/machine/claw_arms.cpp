#include "machine/claw_arms.h"

#include "engine/engine.h"
#include "engine/scene_refs.h"

namespace pm::machine {

void ClawArms::describe(TypeBuilder<ClawArms>& t) {
  t.field("arm1", &ClawArms::arm1)
      .field("arm2", &ClawArms::arm2)
      .field("arm3", &ClawArms::arm3)
      .field("grip", &ClawArms::grip)
      .field("open_torque", &ClawArms::open_torque)
      .field("open_angle", &ClawArms::open_angle)
      .field("closed_angle", &ClawArms::closed_angle)
      .field("open_speed", &ClawArms::open_speed)
      .field("release_speed", &ClawArms::release_speed)
      .field("close_speed", &ClawArms::close_speed)
      .field("slip_grip", &ClawArms::slip_grip)
      .field("slip_angle", &ClawArms::slip_angle)
      .field("slip_earliest", &ClawArms::slip_earliest)
      .field("slip_latest", &ClawArms::slip_latest)
      .field("slips", &ClawArms::slips)
      .field("carry_height", &ClawArms::carry_height)
      .state("slip_in", &ClawArms::slip_in)
      .state("rigged", &ClawArms::rigged)
      .state("let_go", &ClawArms::let_go)
      .op("open", &ClawArms::open)
      .op("close", &ClawArms::close)
      .op("release", &ClawArms::release)
      .op("slip", &ClawArms::slip);
}

std::string ClawArms::check_scene(const BuiltScene&) const {
  if (std::string e = unset_scene_references(*this); !e.empty()) return e;
  if (!(grip >= 0) || !(slip_grip >= 0) || !(open_torque > 0)) return "grip, slip_grip and open_torque must be 0 or more";
  if (!(slip_earliest >= 0) || !(slip_latest >= slip_earliest))
    return "slip_earliest and slip_latest must be seconds with the earliest first";
  if (!arm1->body) return "arm1 hangs from no body: the claw's hub is the body its hinge names";
  return "";
}

// At rest the arms hang closed, as the claw stands at home.
void ClawArms::start() { drive(closed_angle, grip, close_speed); }

// Gives all three arms the same motor settings; the angle is a goal, and the torque limits how
// hard they push towards it.
void ClawArms::drive(float target, float torque, float speed) {
  for (HingeJoint* arm : {arm1.get(), arm2.get(), arm3.get()}) {
    if (!arm) continue;
    arm->target = target;
    arm->torque = torque;
    arm->speed = speed;
  }
}

void ClawArms::open() {
  end_rig();
  drive(open_angle, open_torque, open_speed);
}

void ClawArms::close() {
  end_rig();
  drive(closed_angle, grip, close_speed);
}

void ClawArms::release() {
  end_rig();
  drive(open_angle, open_torque, release_speed);
}

void ClawArms::end_rig() {
  slip_in = -1;
  rigged = false;
  let_go = false;
}

void ClawArms::slip() {
  rigged = true;
  let_go = false;
  // Drawn even when slips are off, so the cosmetic draws after it stay put.
  // Thousandths of a second, so the moment varies smoothly from play to play.
  const int span = static_cast<int>((slip_latest - slip_earliest) * 1000);
  const float delay = slip_earliest + static_cast<float>(engine().cosmetic_random().range(0, std::max(span, 0))) / 1000;
  slip_in = slips ? delay : -1;
}

void ClawArms::update(float dt) {
  if (rigged && !let_go && at_top()) {
    // Wide and quick, as at the drop: plain to see, and nothing stays wedged.
    slip_in = -1;
    let_go = true;
    drive(open_angle, open_torque, open_speed);
    return;
  }
  if (slip_in < 0) return;
  slip_in -= dt;
  if (slip_in <= 0) give_way();
}

bool ClawArms::at_top() const {
  const GameObject* hub = arm1->body.get();
  return hub && hub->position().y >= carry_height;
}

// The arms ease open under what they hold, as a worn grip does.
void ClawArms::give_way() {
  // Back to idle before driving, so the grip gives way once even if the countdown landed on
  // exactly 0.
  slip_in = -1;
  drive(slip_angle, slip_grip, close_speed);
}

}  // namespace pm::machine
