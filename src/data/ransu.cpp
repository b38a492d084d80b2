#include "data/ransu.h"

#include "data/catalogue.h"
#include "engine/engine.h"

namespace pm::data {

void ransu::describe(TypeBuilder<ransu>& t) {
  describe_tally(t);
  t.state("ransuu", &ransu::ransuu).op("ha", &ransu::ha).op("change", &ransu::change);
}

void ransu::start() {
  ransuu = 1;
  load_stored_tally();
}

void ransu::ha() {
  rebuild_hozon();
  save();
}

void ransu::change() {
  if (!machine_for_scene(engine().active_scene())) return;
  // A rank outside 1..6 (set by hand) comes back into the cycle at 1.
  ransuu = ransuu >= 1 && ransuu < kPrizesPerStage ? ransuu + 1 : 1;
}

}  // namespace pm::data
