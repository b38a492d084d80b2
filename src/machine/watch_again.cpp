/*
 * Keeps the replay row in step with the replay host by asking it again each frame: whether it
 * exists, whether it can save pictures, whether a replay is ready and what note it has. start
 * records the button's place before update moves it, and the click handlers repeat the host's
 * tests before they act.
 */
#include "machine/watch_again.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/replay_host.h"
#include "engine/scene_refs.h"
#include "ui/ui.h"

namespace pm::machine {

void WatchAgain::describe(TypeBuilder<WatchAgain>& t) {
  t.field("watch_button", &WatchAgain::watch_button)
      .field("save_button", &WatchAgain::save_button)
      .field("note", &WatchAgain::note)
      .field("note_detail", &WatchAgain::note_detail)
      .op("watch", &WatchAgain::watch)
      .op("save", &WatchAgain::save);
}

std::string WatchAgain::check_scene(const BuiltScene&) const {
  if (std::string e = unset_scene_references(*this); !e.empty()) return e;
  for (const Ref<GameObject>* button : {&watch_button, &save_button})
    if (!(*button)->get<Button>()) return "no Button on '" + (*button)->name() + "'";
  for (const Ref<GameObject>* line : {&note, &note_detail})
    if (!(*line)->get<Text>()) return "no Text on '" + (*line)->name() + "'";
  return "";
}

// Must be read before the first update, which may set x to 0 and so lose the authored place.
void WatchAgain::start() { watch_x_ = watch_button->local_position().x; }

void WatchAgain::update(float) {
  const ReplayHost* host = engine().replay_host();
  const bool watchable = host != nullptr, savable = host && host->can_save_picture();
  if (watch_button->active_self() != watchable) watch_button->set_active(watchable);
  // Runs on a change only. With an authored x of -120, the button goes to 0 when saving becomes
  // unavailable and back to -120 when it returns; y and z are kept.
  if (save_button->active_self() != savable) {
    save_button->set_active(savable);
    // Alone, the リプレイ button stands in the middle of the row.
    const Vec3 at = watch_button->local_position();
    watch_button->set_local_position({savable ? watch_x_ : 0.f, at.y, at.z});
  }
  if (watchable) watch_button->get<Button>()->interactable = host->can_watch_again();
  if (savable) save_button->get<Button>()->interactable = host->can_watch_again();
  const PictureNote said = savable ? host->picture_note() : PictureNote{};
  // The headline alone decides whether both lines show, so a detail without a headline stays
  // hidden.
  const bool shown = !said.headline.empty();
  if (note->active_self() != shown) note->set_active(shown);
  if (note_detail->active_self() != shown) note_detail->set_active(shown);
  if (shown) {
    note->get<Text>()->text = said.headline;
    note_detail->get<Text>()->text = said.detail;
  }
}

void WatchAgain::watch() {
  if (ReplayHost* host = engine().replay_host(); host && host->can_watch_again()) host->watch_again();
}

void WatchAgain::save() {
  ReplayHost* host = engine().replay_host();
  if (!host || !host->can_save_picture() || !host->can_watch_again()) return;
  host->save_picture();
}

}  // namespace pm::machine
