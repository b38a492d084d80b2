/*
 * Keeps the pivot's angles in `taiyo` and writes them back every frame, so the snaps only need to
 * change that value.
 */
#include "machine/no.h"

#include "engine/scene_refs.h"

namespace pm::machine {

void no::describe(TypeBuilder<no>& t) {
  t.field("a", &no::a)
      .field("ok2", &no::ok2)
      .state("taiyo", &no::taiyo)
      .state("ok", &no::ok)
      .op("migi", &no::migi)
      .op("syoumen", &no::syoumen);
}

std::string no::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void no::start() {
  ok = false;
  // Starts from the pivot's own angles; otherwise the first update would snap it to zero.
  taiyo = a->local_angles();
}

void no::update(float dt) {
  a->set_local_angles(taiyo);
  // At 150 degrees per second, a 0.1 s frame turns 15 degrees; with both flags set the turns
  // cancel out.
  if (ok) taiyo.y -= kTurnSpeed * dt;
  if (ok2) taiyo.y += kTurnSpeed * dt;
}

void no::migi() { taiyo = kSide; }
void no::syoumen() { taiyo = kFront; }

}  // namespace pm::machine
