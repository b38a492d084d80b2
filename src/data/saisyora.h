// Normalises the stored tally to exactly 200 fields. It reads the tally when it
// starts; `ha` rewrites the text it read then, without reading the store again,
// so it belongs in a scene where nothing else stores the tally meanwhile.
#pragma once

#include "data/tally_holder.h"

namespace pm::data {

class saisyora : public TallyHolder {
 public:
  static constexpr const char* kTypeName = "saisyora";
  static void describe(TypeBuilder<saisyora>& t);

  void start() override;
  void ha();

  int sinakazu = kTallySize;
};

}  // namespace pm::data
