#include "lobby/card_prize.h"

#include <string>

#include "data/catalogue.h"

namespace pm::lobby {

void CardPrize::describe(TypeBuilder<CardPrize>& t) {
  t.field("machine", &CardPrize::machine).field("prize", &CardPrize::prize);
}

std::string CardPrize::check_scene(const BuiltScene&) const {
  return machine && prize ? "" : "machine and prize must be set";
}

void CardPrize::update(float) {
  for (int stage = 1; stage <= data::stage_count(); ++stage) {
    const data::Machine* m = data::machine(stage);
    if (!m || m->picture != machine->picture) continue;
    // A stage's last slot holds its best prize (S, or stage 3's last colour).
    if (const data::Prize* p = data::prize_for_slot(stage * data::kPrizesPerStage)) prize->picture = std::string(p->picture);
    return;
  }
}

}  // namespace pm::lobby
