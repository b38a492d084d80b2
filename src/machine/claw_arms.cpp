/*
 * Drives three arm hinges by setting their target angle, torque and speed. Opening, closing and
 * releasing take effect at once, while slip only starts a countdown that update runs down before
 * loosening the grip. Each of those three commands cancels a countdown still pending.
 */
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
      .state("slip_in", &ClawArms::slip_in)
      .op("open", &ClawArms::open)
      .op("close", &ClawArms::close)
      .op("release", &ClawArms::release)
      .op("slip", &ClawArms::slip);
}

std::string ClawArms::check_scene(const BuiltScene&) const {
  if (std::string e = unset_scene_references(*this); !e.empty()) return e;
  // Written as negated comparisons so that NaN is refused too.
  if (!(grip >= 0) || !(slip_grip >= 0) || !(open_torque > 0)) return "grip, slip_grip and open_torque must be 0 or more";
  if (!(slip_earliest >= 0) || !(slip_latest >= slip_earliest))
    return "slip_earliest and slip_latest must be seconds with the earliest first";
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
  // Drops a pending slip, which would otherwise override this command when it fell due.
  slip_in = -1;
  drive(open_angle, open_torque, open_speed);
}

void ClawArms::close() {
  slip_in = -1;
  drive(closed_angle, grip, close_speed);
}

void ClawArms::release() {
  slip_in = -1;
  drive(open_angle, open_torque, release_speed);
}

void ClawArms::slip() {
  // Thousandths of a second, so the moment varies smoothly from play to play.
  const int span = static_cast<int>((slip_latest - slip_earliest) * 1000);
  // With the default 0.3 and 4.5 the span is 4200, and a draw of 1500 gives 0.3 + 1.5 = 1.8
  // seconds. The arms keep their present drive until then.
  slip_in = slip_earliest + static_cast<float>(engine().cosmetic_random().range(0, std::max(span, 0))) / 1000;
}

void ClawArms::update(float dt) {
  // Exactly 0 is still due, so a delay of 0 gives way on the next update.
  if (slip_in < 0) return;
  slip_in -= dt;
  if (slip_in <= 0) give_way();
}

// The arms ease open under what they hold, as a worn grip does.
void ClawArms::give_way() {
  // Back to idle before driving, so the grip gives way once even if the countdown landed on
  // exactly 0.
  slip_in = -1;
  drive(slip_angle, slip_grip, close_speed);
}

}  // namespace pm::machine
