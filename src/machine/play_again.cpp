/*
 * Mirrors the start panel's active state onto a button and, on a click, closes the panels and then
 * takes payment.
 */
#include "machine/play_again.h"

#include "engine/game_object.h"
#include "engine/scene_refs.h"
#include "ui/ui.h"

namespace pm::machine {

void PlayAgain::describe(TypeBuilder<PlayAgain>& t) {
  t.field("start", &PlayAgain::start)
      .field("pay", &PlayAgain::pay)
      .field("chute", &PlayAgain::chute)
      .op("again", &PlayAgain::again);
}

std::string PlayAgain::check_scene(const BuiltScene&) const {
  if (std::string e = unset_scene_references(*this); !e.empty()) return e;
  // update writes to this Button each frame without a null test, so a scene lacking it must be
  // turned down.
  if (!object().get<Button>()) return "no Button on '" + object().name() + "' to answer for";
  return "";
}

bool PlayAgain::ready() const { return start->active_self(); }

void PlayAgain::update(float) { object().get<Button>()->interactable = ready(); }

void PlayAgain::again() {
  // Checked again here: the panel may have come up since the last frame.
  if (!ready()) return;
  chute->toji();
  pay->kesi();
}

}  // namespace pm::machine
