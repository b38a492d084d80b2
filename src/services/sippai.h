// The save notice: while the settings store cannot be saved (a full disk, a
// file held by another program) the player is told so, and told that the game
// keeps trying; the notice goes as soon as a later save succeeds.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::services {

class sippai : public Component {
 public:
  static constexpr const char* kTypeName = "sippai";
  static void describe(TypeBuilder<sippai>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void update(float dt) override;

  Ref<GameObject> notice;  // shown while saves fail
};

}  // namespace pm::services
