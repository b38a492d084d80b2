/*
 * Drives the pause menu through show(), which sets the menu and the settings panel together, so
 * each transition states the complete result. Opening, resuming and moving to or from the settings
 * are just different argument pairs, and none passes true for both. Quitting only raises a flag.
 */
#include "services/pause_menu.h"

#include "engine/scene_refs.h"
#include "platform/platform.h"

namespace pm::services {

void PauseMenu::describe(TypeBuilder<PauseMenu>& t) {
  t.field("panel", &PauseMenu::panel)
      .field("settings", &PauseMenu::settings)
      .field("quit_button", &PauseMenu::quit_button)
      .state("quit_asked", &PauseMenu::quit_asked)
      .op("open", &PauseMenu::open)
      .op("resume", &PauseMenu::resume)
      .op("quit", &PauseMenu::quit)
      .op("open_settings", &PauseMenu::open_settings)
      .op("close_settings", &PauseMenu::close_settings);
}

std::string PauseMenu::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void PauseMenu::awake() {
  // Asked at run time from the platform's traits; where quitting is possible, the button keeps the
  // state the scene gave it.
  if (!platform_traits().can_quit) quit_button->set_active(false);
}

// At most one of the menu and the settings shows; the settings take the
// menu's place, and closing them comes back to it.
void PauseMenu::show(bool menu, bool settings_panel) {
  panel->set_active(menu);
  settings->set_active(settings_panel);
}

void PauseMenu::open() { show(true, false); }
void PauseMenu::resume() { show(false, false); }
void PauseMenu::quit() { quit_asked = true; }
void PauseMenu::open_settings() { show(false, true); }
void PauseMenu::close_settings() { show(true, false); }

// The references are tested first, so an unset one counts as closed instead of being dereferenced.
bool PauseMenu::is_open() const { return (panel && panel->active_self()) || (settings && settings->active_self()); }

}  // namespace pm::services
