// The machine scene's tally holder: it reloads the tally when the machine
// scene starts, and the chute stores it through `ha` after every body it
// judges. It also holds the rank of the prize on display, which `change`
// steps through the stage's six prizes.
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
  // In a machine scene, shows the next prize: 1, 2 ... 6, then 1 again.
  void change();

  int ransuu = 1;  // rank 1..6 of the prize on display
};

}  // namespace pm::data
