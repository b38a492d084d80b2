// The machine scene's tally holder: it reloads the tally when the machine
// scene starts, and the chute stores it through `ha` after every body it
// judges. It also holds the rank of the prize on display.
#pragma once

#include "data/tally_holder.h"

namespace pm::data {

class ransu : public TallyHolder {
 public:
  static constexpr const char* kTypeName = "ransu";
  static void describe(TypeBuilder<ransu>& t);

  void start() override;
  // Builds the tally text from gomi, stores it under "A" and saves.
  void ha();

  int ransuu = 1;  // rank 1..6 of the prize on display
};

}  // namespace pm::data
