#include "data/ransu.h"

namespace pm::data {

void ransu::describe(TypeBuilder<ransu>& t) {
  describe_tally(t);
  t.state("ransuu", &ransu::ransuu).op("ha", &ransu::ha);
}

void ransu::start() {
  ransuu = 1;
  load_stored_tally();
}

void ransu::ha() {
  rebuild_hozon();
  save();
}

}  // namespace pm::data
