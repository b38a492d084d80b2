// Playing the game in a window: the frame loop that joins the engine, the
// renderer, the UI input and the sound output.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "engine/engine.h"
#include "engine/math.h"

namespace pm::app {

struct PlayOptions {
  Vec2 size{540, 960};
  bool offscreen = false;  // an invisible window: for measuring without a display
  long max_frames = 0;     // 0: until the player closes the window
  bool stats = false;      // print launch and frame figures at the end
  std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now();
};

// What play_in_window returns when no window could open; `why` tells.
inline constexpr int kNoWindow = -1;

// Boots the engine into the first scene and plays until the window closes.
// Returns a process exit status, or kNoWindow.
int play_in_window(Engine& engine, const PlayOptions& options, std::ostream& out, std::ostream& err,
                   std::string& why);

}  // namespace pm::app
