// The collection book's placeholders: over each picture of a prize that was
// never won (tally entry -1) its placeholder shows; otherwise it is hidden.
#pragma once

#include <array>

#include "data/dosimo.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::lobby {

class colhatena : public Component {
 public:
  static constexpr const char* kTypeName = "colhatena";
  static void describe(TypeBuilder<colhatena>& t);
  using Slot = std::array<Ref<GameObject>, 6>;

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void ko();   // the current page's placeholders, for page matumoto
  void hey();  // both side slots' placeholders, for page matumoto

  Ref<data::dosimo> playerScript;
  Slot pic, pictugi, picmae;

 private:
  void set(Slot& slot, int page);
};

}  // namespace pm::lobby
