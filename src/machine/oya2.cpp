/*
 * Turns trigger contacts into animator flags, gated on entry by a latch and on exit by the shared
 * rig value.
 */
#include "machine/oya2.h"

#include "machine/oya.h"
#include "engine/scene_refs.h"

namespace pm::machine {

void oya2::describe(TypeBuilder<oya2>& t) { t.field("uwa2", &oya2::uwa2).field("first", &oya2::first); }

std::string oya2::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void oya2::on_trigger_enter(const Contact&) {
  if (first) uwa2->set_bool("okaeri", true);
  // Set after the test, so the first entry raises no flag.
  first = true;
}

void oya2::on_trigger_exit(const Contact&) {
  if (oya::atarikana(engine()) >= 2) uwa2->set_bool("deta", true);
}

}  // namespace pm::machine
