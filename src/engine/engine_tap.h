// A watcher of what steers the simulation from outside it: the frame times
// the host hands in, the controls pressed and let go, and each value the
// game's random source gives. A replay is built from what a tap sees, and a
// re-simulation checks itself against it; the engine calls the tap, when one
// is set, at the points named here and never changes what it does for it.
#pragma once

#include <string>
#include <string_view>

namespace pm {

class GameObject;

enum class ControlEvent {
  down,        // a pointer or key pressed it
  up_over,     // let go over it: a click
  up_outside,  // let go elsewhere, or taken back
};

class EngineTap {
 public:
  virtual ~EngineTap() = default;
  // Scene `name` is built and about to replace the current one, whose
  // objects are still all there.
  virtual void scene_replacing(const std::string& name) = 0;
  // run_frame(dt) is starting.
  virtual void frame_starting(float dt) = 0;
  virtual void control(const GameObject& control, ControlEvent event) = 0;
  // The game's random source has given `value`.
  virtual void drawn(int value) = 0;
  // A host set a value of the game by hand (a test forcing an outcome).
  virtual void noted(std::string_view what, int value) = 0;
};

}  // namespace pm
