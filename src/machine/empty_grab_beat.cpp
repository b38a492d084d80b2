/*
 * Compares the start panel with its state a frame earlier: hiding begins a play, reappearing ends
 * one. In between, a frame with the win or miss panel shown sets result_seen_, and a play that
 * ends without it raises the note.
 */
#include "machine/empty_grab_beat.h"

#include "engine/game_object.h"
#include "engine/scene_refs.h"

namespace pm::machine {

void EmptyGrabBeat::describe(TypeBuilder<EmptyGrabBeat>& t) {
  t.field("start", &EmptyGrabBeat::start)
      .field("win", &EmptyGrabBeat::win)
      .field("miss", &EmptyGrabBeat::miss)
      .field("note", &EmptyGrabBeat::note)
      .field("seconds", &EmptyGrabBeat::seconds);
}

std::string EmptyGrabBeat::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void EmptyGrabBeat::update(float dt) {
  const bool start_shown = start->shown();
  // The first update only takes a baseline, so the initial state of the panel is not mistaken for
  // a change.
  if (!known_) {
    known_ = true;
    start_was_shown_ = start_shown;
    note->set_active(false);
  }
  if (start_was_shown_ && !start_shown) {  // a play was paid
    playing_ = true;
    result_seen_ = false;
    note->set_active(false);
  }
  // Tested before the end of the play, so a result panel appearing in the same frame as the start
  // panel still counts.
  if (playing_ && (win->shown() || miss->shown())) result_seen_ = true;
  if (!start_was_shown_ && start_shown && playing_) {  // the play is over
    playing_ = false;
    if (!result_seen_) {
      note->set_active(true);
      left_ = seconds;
    }
  }
  start_was_shown_ = start_shown;
  if (note->active_self()) {
    left_ -= dt;
    if (left_ <= 0) note->set_active(false);
  }
}

}  // namespace pm::machine
