// The "もう一回" shortcut on the win and miss panels: it closes the panel
// and pays for the next play, as the start panel's pay button does (with the
// add-coins panel when coins are short). It answers only once the play has
// ended and the start panel is back, so a player is never charged for a play
// that would then ask to be paid for again; until then it is drawn disabled.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "machine/del.h"
#include "machine/gui.h"

namespace pm::machine {

class PlayAgain : public Component {
 public:
  static constexpr const char* kTypeName = "PlayAgain";
  static void describe(TypeBuilder<PlayAgain>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void update(float dt) override;

  void again();  // the button's click
  bool ready() const;

  Ref<GameObject> start;  // the start panel: shown again once the claw is home
  Ref<gui> pay;           // takes the coins
  Ref<del> chute;         // closes the win and miss panels
};

}  // namespace pm::machine
