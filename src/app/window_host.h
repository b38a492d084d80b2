// Playing the game in a window: the frame loop that joins the engine, the
// renderer, the UI input and the sound output.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/replay_viewer.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "ui/ui_layout.h"

namespace pm::app {

struct PlayOptions {
  Vec2 size{540, 960};
  bool offscreen = false;  // an invisible window: for measuring without a display
  long max_frames = 0;     // 0: until the player closes the window
  bool stats = false;      // print launch and frame figures at the end
  // The part of a window of these pixels that nothing covers; unset, all of it.
  std::function<ScreenRect(Vec2 pixels)> safe_area;
  std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now();
  // Where the replays of the last visits to the machines are kept; empty: none.
  std::filesystem::path replays;
  // With replays kept: the copy of the game a play is watched again on (none:
  // the panels offer no リプレイ), and where saved pictures of it go.
  CopyMaker watch_copy;
  PictureSetup pictures;
};

// What play_in_window returns when no window could open; `why` tells.
inline constexpr int kNoWindow = -1;

// Boots the engine into the first scene and plays until the window closes.
// Returns a process exit status, or kNoWindow.
int play_in_window(Engine& engine, const PlayOptions& options, std::ostream& out, std::ostream& err,
                   std::string& why);

// The same play one frame at a time, for hosts that own the loop (the
// browser calls frame() from its animation frames).
class WindowPlay {
 public:
  // Opens the window and boots the engine. nullptr with `status` kNoWindow
  // (and `why`) when no window opens, or another exit status after an error
  // written to `err`.
  static std::unique_ptr<WindowPlay> start(Engine& engine, const PlayOptions& options, std::ostream& err,
                                           std::string& why, int& status);
  ~WindowPlay();
  WindowPlay(const WindowPlay&) = delete;
  WindowPlay& operator=(const WindowPlay&) = delete;

  // Polls, steps and draws one frame; false once the player closed the window.
  bool frame();
  // Saves the store (false, said on err, when that fails) and, when asked
  // for, prints the launch and frame figures.
  bool finish(std::ostream& out, std::ostream& err);
  // Where the shown element named `name` was drawn in the last frame, in
  // window pixels (origin top left, y down); nullopt unless exactly one shown
  // element has that name.
  std::optional<Box> locate(std::string_view name) const;

  struct State;  // the window, renderer, input and figures of one play

 private:
  explicit WindowPlay(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pm::app
