// The claw's home zone, a trigger volume. It tells the claw's animation when
// the claw comes home ("okaeri", never on the first entry after the scene
// starts, which is the claw settling in) and when a rigged claw leaves ("deta").
#pragma once

#include <string>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class oya2 : public Component {
 public:
  static constexpr const char* kTypeName = "oya2";
  static void describe(TypeBuilder<oya2>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void on_trigger_enter(const Contact& contact) override;
  void on_trigger_exit(const Contact& contact) override;

  Ref<Animator> uwa2;  // the claw's animation
  bool first = false;  // the zone has been entered once
};

}  // namespace pm::machine
