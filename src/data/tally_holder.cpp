#include "data/tally_holder.h"

#include "data/keys.h"
#include "engine/engine.h"
#include "storage/settings_store.h"

namespace pm::data {

void TallyHolder::save() {
  engine().store().set_text(keys::kTally, hozon);
  // On failure the tally stays staged; the engine retries and tells the player.
  static_cast<void>(engine().save_store());
}

void TallyHolder::load_stored_tally() {
  hozon = engine().store().get_text(keys::kTally, keys::kTallyAbsent);
  parse_hozon();
}

void TallyHolder::parse_hozon() {
  hairetu = split_fields(hozon);
  gomi = parse_tally(hairetu, &engine().log());
}

}  // namespace pm::data
