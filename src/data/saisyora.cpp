/*
 * Round-trips the tally text through gomi, so 102 stored fields come back as 200, padded with -1.
 */
#include "data/saisyora.h"

namespace pm::data {

void saisyora::describe(TypeBuilder<saisyora>& t) {
  describe_tally(t);
  t.state("sinakazu", &saisyora::sinakazu).op("ha", &saisyora::ha);
}

void saisyora::start() { load_stored_tally(); }

void saisyora::ha() {
  parse_hozon();
  rebuild_hozon();
  save();
}

}  // namespace pm::data
