// A short beat after a play that brought nothing: when the start panel comes
// back without the win or miss panel having shown since it was paid away (an
// empty grab, or a prize that slipped), a small note pops up for a moment.
// Cosmetic only: it watches the panels and shows its own note, nothing more.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class EmptyGrabBeat : public Component {
 public:
  static constexpr const char* kTypeName = "EmptyGrabBeat";
  static void describe(TypeBuilder<EmptyGrabBeat>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void update(float dt) override;

  Ref<GameObject> start;  // the start panel
  Ref<GameObject> win;    // the win panel
  Ref<GameObject> miss;   // the miss panel
  Ref<GameObject> note;   // shown for `seconds`
  float seconds = 1.6f;

 private:
  bool known_ = false, start_was_shown_ = true, playing_ = false, result_seen_ = false;
  float left_ = 0;
};

}  // namespace pm::machine
