// The lobby's tally holder. It loads the tally while the lobby scene is being
// built, before any lobby component starts: it creates the tally on a first
// run, extends a legacy 102-field tally once, and stores the text back at once.
// It also holds the lobby's stage number and the collection book's page.
#pragma once

#include "data/tally_holder.h"

namespace pm::data {

class dosimo : public TallyHolder {
 public:
  static constexpr const char* kTypeName = "dosimo";
  static void describe(TypeBuilder<dosimo>& t);

  void awake() override;
  // Builds the tally text from gomi, stores it under "A" and saves (after a sale).
  void save2();
  // Stores syoki under "YAA" and saves.
  void save3();

  int stage = 0;     // the lobby's stage number, 1..5
  int matumoto = 0;  // the collection book's page, 1..5
  std::string syoki;
  std::vector<std::string> hair = std::vector<std::string>(20);
};

}  // namespace pm::data
