// The way out of a machine to the lobby "saisyo": `home` also clears the
// claw's rig value, so the next machine starts fair until its first right
// press; `change` keeps it.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

namespace pm::machine {

class run : public Component {
 public:
  static constexpr const char* kTypeName = "run";
  static void describe(TypeBuilder<run>& t);
  static constexpr const char* kLobby = "saisyo";

  void home();
  void change();
};

}  // namespace pm::machine
