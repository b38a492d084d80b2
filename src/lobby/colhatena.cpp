/*
 * Shows a placeholder over each never-won prize of a page, reading the tally itself rather than
 * the book's display copy, where -1 has already become 0.
 */
#include "lobby/colhatena.h"

#include "data/catalogue.h"
#include "engine/scene_refs.h"

namespace pm::lobby {

void colhatena::describe(TypeBuilder<colhatena>& t) {
  t.field("playerScript", &colhatena::playerScript)
      .field("pic", &colhatena::pic)
      .field("pictugi", &colhatena::pictugi)
      .field("picmae", &colhatena::picmae)
      .op("ko", &colhatena::ko)
      .op("hey", &colhatena::hey);
}

std::string colhatena::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

// Page 1 is given outright, so this works whether or not the book has set matumoto yet.
void colhatena::start() { set(pic, 1); }

void colhatena::ko() { set(pic, playerScript->matumoto); }

void colhatena::hey() {
  set(pictugi, playerScript->matumoto);
  set(picmae, playerScript->matumoto);
}

void colhatena::set(Slot& slot, int page) {
  for (int k = 1; k <= data::kPrizesPerStage; ++k) {
    const int index = (page - 1) * data::kPrizesPerStage + k;
    if (index < 1 || index > data::catalogue_slots()) return;  // a page outside 1..5 shows nothing new
    // The tally counts from 1 and the slot from 0: page 2, k = 1 reads entry 7 for element 0.
    slot[static_cast<std::size_t>(k - 1)]->set_active(playerScript->gomi[static_cast<std::size_t>(index)] == -1);
  }
}

}  // namespace pm::lobby
