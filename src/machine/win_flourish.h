// Makes a win look like one: the prize's rank shown large on a badge in the
// rank's colour, a burst of light behind the card in that colour, and
// confetti in proportion to the rank, so an S prize is an
// occasion and an E prize a small cheer. Cosmetic only: it reads the win
// panel's title as the chute wrote it and changes no state, text or timing
// the game relies on.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"
#include "ui/ui_effects.h"

namespace pm::machine {

class WinFlourish : public Component {
 public:
  static constexpr const char* kTypeName = "WinFlourish";
  static void describe(TypeBuilder<WinFlourish>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void update(float dt) override;

  Ref<GameObject> panel;   // the win panel, watched from an object always shown
  Ref<Text> title;         // the prize's name, "S賞 …"
  Ref<Text> rank;          // the large letter
  Ref<Panel> badge;        // behind the letter
  Ref<Panel> card;         // its border takes the rank's colour
  Ref<Panel> glow;         // the burst behind the card, in the rank's colour
  Ref<Confetti> confetti;  // thrown harder for better ranks

 private:
  bool was_shown_ = false;
};

}  // namespace pm::machine
