// What the three components that keep a copy of the prize tally share: the
// tally (`gomi`), its text as last read or built (`hozon`), the pieces of the
// last split (`hairetu`), and `save`, which stores `hozon` under "A" at once.
#pragma once

#include <string>
#include <vector>

#include "data/tally.h"
#include "engine/component.h"
#include "engine/registry.h"

namespace pm::data {

class TallyHolder : public Component {
 public:
  Tally gomi{};  // zero until the first load, like a freshly allocated array
  std::string hozon;
  std::vector<std::string> hairetu;

  // Writes `hozon` under "A", then saves the store.
  void save();

 protected:
  // Reads "A" (default "HA") into hozon and parses its first 200 fields.
  void load_stored_tally();
  // Splits hozon and parses its first 200 fields into gomi.
  void parse_hozon();
  // Rebuilds hozon from gomi: exactly 200 fields.
  void rebuild_hozon() { hozon = build_tally_text(gomi); }

  template <class C>
  static void describe_tally(TypeBuilder<C>& t) {
    t.state("gomi", static_cast<Tally C::*>(&TallyHolder::gomi))
        .state("hozon", static_cast<std::string C::*>(&TallyHolder::hozon))
        .state("hairetu", static_cast<std::vector<std::string> C::*>(&TallyHolder::hairetu))
        .op("save", static_cast<void (C::*)()>(&TallyHolder::save));
  }
};

}  // namespace pm::data
