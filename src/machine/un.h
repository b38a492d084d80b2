// The buttons of the view: two held turn buttons and the front and side snaps,
// passed on to the view they drive.
#pragma once

#include <string>

#include "machine/no.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class un : public Component {
 public:
  static constexpr const char* kTypeName = "un";
  static void describe(TypeBuilder<un>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void kaim();   // negative turn pressed
  void kaan();   // released
  void kaim2();  // positive turn pressed
  void kaan2();  // released
  void syou();   // front view
  void yoko();   // side view

  Ref<no> playerScript;
};

}  // namespace pm::machine
