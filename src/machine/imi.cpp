/*
 * Times an unbroken contact: the contact callbacks switch `yo` on and off, `update` adds up the
 * frames while it is set, and `no` locks the sensor after the first applause.
 */
#include "machine/imi.h"

#include "engine/scene_refs.h"

namespace pm::machine {

void imi::describe(TypeBuilder<imi>& t) {
  t.state("time", &imi::time)
      .state("yo", &imi::yo)
      .state("no", &imi::no)
      .field("playerScript2", &imi::playerScript2)
      .field("get", &imi::get)
      .field("hakusyu", &imi::hakusyu);
}

std::string imi::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void imi::start() {
  yo = false;
  no = false;
}

void imi::on_contact_begin(const Contact& contact) {
  if (contact.other_tag == kRestingTag) yo = true;
}

void imi::on_contact_end(const Contact& contact) {
  if (contact.other_tag != kRestingTag) return;
  yo = false;
  time = 0;
}

void imi::update(float dt) {
  if (yo) time += dt;
  // Reaching the limit exactly is enough: with frames of 0.5 s, the third brings `time` to 1.5 and
  // fires.
  if (time < kRestSeconds || no) return;
  playerScript2->ha();
  get->play_one_shot(hakusyu);
  no = true;
}

}  // namespace pm::machine
