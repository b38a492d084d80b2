// The pause menu over a scene: the window opens it with Escape (when nothing
// on screen takes that key) or a pad's Start button. While it is open the
// window holds the game's clock still; "ゲームをやめる" asks the window to end
// the game, which saves as closing the window does.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::services {

class PauseMenu : public Component {
 public:
  static constexpr const char* kTypeName = "PauseMenu";
  static void describe(TypeBuilder<PauseMenu>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void awake() override;

  void open();
  void resume();
  void quit();
  void open_settings();
  void close_settings();
  bool is_open() const;

  Ref<GameObject> panel;     // the menu itself
  Ref<GameObject> settings;  // the settings panel, reached from the menu
  Ref<GameObject> quit_button;  // a page in the browser is closed by its tab, not the game
  bool quit_asked = false;   // the host ends the game at the end of this frame

 private:
  void show(bool menu, bool settings_panel);
};

}  // namespace pm::services
