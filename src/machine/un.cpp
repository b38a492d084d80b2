/*
 * Press and release set and clear two separate flags through playerScript, so releasing one turn
 * leaves the other's flag alone; both view operations assign taiyo, so the last one wins.
 */
#include "machine/un.h"

#include "engine/scene_refs.h"

namespace pm::machine {

void un::describe(TypeBuilder<un>& t) {
  t.field("playerScript", &un::playerScript)
      .op("kaim", &un::kaim)
      .op("kaan", &un::kaan)
      .op("kaim2", &un::kaim2)
      .op("kaan2", &un::kaan2)
      .op("syou", &un::syou)
      .op("yoko", &un::yoko);
}

std::string un::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

// These handlers dereference playerScript directly, so it must be set before one runs.
void un::kaim() { playerScript->ok = true; }
void un::kaan() { playerScript->ok = false; }
void un::kaim2() { playerScript->ok2 = true; }
void un::kaan2() { playerScript->ok2 = false; }
void un::syou() { playerScript->taiyo = no::kFront; }
void un::yoko() { playerScript->taiyo = no::kSide; }

}  // namespace pm::machine
