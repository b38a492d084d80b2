/*
 * Polls the engine's safe area on each update and, when it has changed, moves the panel's anchors
 * to match.
 */
#include "services/safe.h"

#include "engine/game_object.h"

namespace pm::services {

void SAFE::describe(TypeBuilder<SAFE>&) {}

std::string SAFE::check_scene(const BuiltScene&) const {
  return object().get<Rect>() ? "" : "SAFE on '" + object().name() + "' needs a Rect on the same object";
}

void SAFE::awake() {
  _panel = object().get<Rect>();
  UpdateSafeArea();
}

void SAFE::update(float) { UpdateSafeArea(); }

void SAFE::UpdateSafeArea() {
  const ScreenRect safe = engine().safe_area();
  if (safe == _lastSafeArea) return;
  _lastSafeArea = safe;
  const Vec2 screen = engine().screen_size();
  if (screen.x <= 0 || screen.y <= 0) return;  // no screen yet: nothing to divide by
  // On a 1000 by 2000 screen, a safe area at (0, 100) of 1000 by 1800 gives anchors (0, 0.05) and
  // (1, 0.95).
  _panel->anchor_min = {safe.x / screen.x, safe.y / screen.y};
  _panel->anchor_max = {(safe.x + safe.width) / screen.x, (safe.y + safe.height) / screen.y};
}

}  // namespace pm::services
