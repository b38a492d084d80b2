/*
 * Reparents this object to a tagged platform when contact begins, and leaves it without a parent
 * when contact ends.
 */
#include "machine/aaaa.h"

#include "engine/game_object.h"

namespace pm::machine {

void aaaa::on_contact_begin(const Contact& contact) {
  if (contact.other && contact.other_tag == kPlatformTag) object().set_parent(contact.other, true);
}

void aaaa::on_contact_end(const Contact& contact) {
  if (contact.other_tag == kPlatformTag) object().set_parent(nullptr, true);
}

}  // namespace pm::machine
