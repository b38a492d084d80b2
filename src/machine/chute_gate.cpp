/*
 * Turns two animation flags into a latched closed state and mirrors it onto the lid each frame.
 * Either flag closes at once; reopening needs both clear and an empty box, so the objects are
 * scanned only while the gate waits to open.
 */
#include "machine/chute_gate.h"

#include "engine/engine.h"
#include "engine/scene_refs.h"
#include "physics/physics.h"

namespace pm::machine {

void ChuteGate::describe(TypeBuilder<ChuteGate>& t) {
  t.field("rig", &ChuteGate::rig)
      .field("lid", &ChuteGate::lid)
      .field("area_min", &ChuteGate::area_min)
      .field("area_max", &ChuteGate::area_max)
      .state("closed", &ChuteGate::closed);
}

std::string ChuteGate::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void ChuteGate::start() {
  closed = false;
  lid->set_active(false);
}

void ChuteGate::update(float) {
  // A flag that yields no value counts as clear.
  const bool miss = rig->parameter("deta").value_or(false) || rig->parameter("hazure").value_or(false);
  if (miss) {
    closed = true;
  } else if (closed && area_clear()) {
    closed = false;
  }
  if (lid->active_self() != closed) lid->set_active(closed);
}

bool ChuteGate::area_clear() const {
  for (GameObject* o : engine().objects()) {
    if (o->removal_requested() || !o->shown()) continue;
    const RigidBody* rb = o->get<RigidBody>();
    // Kinematic bodies are passed over, so they cannot hold the lid in place.
    if (!rb || rb->kinematic) continue;
    const Vec3 p = o->position();
    // Tests the object's position as a point, bounds included.
    if (p.x >= area_min.x && p.x <= area_max.x && p.y >= area_min.y && p.y <= area_max.y && p.z >= area_min.z &&
        p.z <= area_max.z)
      return false;
  }
  return true;
}

}  // namespace pm::machine
