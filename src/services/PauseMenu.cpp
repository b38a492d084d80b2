/*
 * Moves between the menu, its settings panel and neither, with each transition setting both
 * objects so that the result does not depend on what was showing before. No separate open flag is
 * kept; is_open() reads the objects themselves.
 */
#include "services/PauseMenu.h"

#include "engine/scene_refs.h"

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
#ifdef __EMSCRIPTEN__
  // Used without a null test, so the reference must be set before awake() runs.
  quit_button->set_active(false);
#endif
}

void PauseMenu::open() {
  panel->set_active(true);
  settings->set_active(false);
}

void PauseMenu::resume() {
  settings->set_active(false);
  panel->set_active(false);
}

// Closes nothing: the panels stay as they are and the flag waits to be read.
void PauseMenu::quit() { quit_asked = true; }

// The settings take the menu's place; closing them comes back to it.
void PauseMenu::open_settings() {
  panel->set_active(false);
  settings->set_active(true);
}

void PauseMenu::close_settings() {
  settings->set_active(false);
  panel->set_active(true);
}

// Open settings count too, although the menu is inactive then.
bool PauseMenu::is_open() const { return (panel && panel->active_self()) || (settings && settings->active_self()); }

}  // namespace pm::services
