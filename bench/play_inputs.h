// One play as a player makes it, for the benchmarks that time frames of a
// machine at play: pay, hold みぎ 1.5 s and おく 2 s (the claw ends over the
// middle of the pile), then wait for the drop, the grab and the way home.
#pragma once

#include "engine/engine.h"
#include "ui/ui.h"

namespace pm::bench {

inline Button* button(Engine& engine, const char* name) {
  GameObject* o = engine.find(name);
  return o ? o->get<Button>() : nullptr;
}

// The player's inputs before frame `n` of a play (0 for its first).
inline void play_inputs(Engine& engine, int n) {
  if (n == 0) {
    if (auto* pay = button(engine, "PayButton")) pay->pointer_down(), pay->pointer_up(true);
    if (auto* right = button(engine, "RightButton")) right->pointer_down();
  } else if (n == 90) {
    if (auto* right = button(engine, "RightButton")) right->pointer_up(true);
    if (auto* back = button(engine, "BackButton")) back->pointer_down();
  } else if (n == 210) {
    if (auto* back = button(engine, "BackButton")) back->pointer_up(true);
  }
}

}  // namespace pm::bench
