// The リプレイ row on the win and miss panels: watch the last play again, and
// (where the host can write one) save it as a moving picture. The host that
// keeps the replays does both on a copy of the game of its own; where there
// is none (headless runs, a re-simulation) the row stays hidden, and using it
// never changes a play.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class WatchAgain : public Component {
 public:
  static constexpr const char* kTypeName = "WatchAgain";
  static void describe(TypeBuilder<WatchAgain>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;

  void watch();  // the リプレイ button's click
  void save();   // the picture button's click

  Ref<GameObject> watch_button;
  Ref<GameObject> save_button;
  Ref<GameObject> note;         // says a picture was saved, or could not be
  Ref<GameObject> note_detail;  // where it went, or why not

 private:
  float watch_x_ = 0;  // as authored, beside the picture button
};

}  // namespace pm::machine
