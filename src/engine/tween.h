// The tween facility: moves and turns an object towards a target over a
// duration, then runs a completion step. The engine advances every tween once
// a frame, after the components' frame steps, by the frame time.
//
// The default easing is in-out-sine (gentle start, gentle stop), used wherever
// a caller does not choose one. A tween of a removed object stops without
// completing; killing a tween never runs its completion step either.
//
// A completion step belongs to an owner, the component (or object) whose code
// it runs: once the owner is removed, or asked to go, its tweens stop where
// they are and the step is dropped, like a delayed call. So a step may capture
// its component's `this` even when it moves some other object.
//
// A tween takes its starting point when it first advances, and its last
// advance lands on the target exactly before the completion step runs.
// Completion steps may start and kill tweens: a tween started during an
// advance waits for the next one, and a killed one is only marked until the
// pass is over, so the list is never changed under the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace pm {

class GameObject;
class Component;
class Engine;

// in_out_smooth starts and stops with neither speed nor acceleration (a
// quintic): whatever hangs loosely on the moved body is not jolted.
enum class Ease { linear, in_quad, out_quad, in_out_quad, in_out_sine, in_out_smooth };
std::span<const std::string_view> enum_names(Ease);
// Moves start and end at rest, so whatever rides on a moved body (a claw's
// catch) is carried, not flung.
inline constexpr Ease kDefaultEase = Ease::in_out_sine;
// t in 0..1 -> eased 0..1.
float ease(Ease e, float t);

enum class Space { world, local };

// A completion step and its owner; {} for none.
struct TweenDone {
  TweenDone() = default;
  TweenDone(Component& owner, std::function<void()> step);
  TweenDone(GameObject& owner, std::function<void()> step);

  std::weak_ptr<GameObject> owner;
  std::string what = "tween completion";  // names a fault in the step
  std::function<void()> step;
};

class Tweens {
 public:
  using Id = std::uint64_t;
  explicit Tweens(Engine& engine);
  ~Tweens();

  // Moves `object` to `target` (world or local position) over `seconds`.
  Id move(GameObject& object, const Vec3& target, float seconds, Space space = Space::world,
          TweenDone on_complete = {}, Ease e = kDefaultEase);
  // Turns `object` to the Euler angles `degrees` (world or local rotation) the
  // shortest way round, over `seconds`. For both: `seconds` of 0 or less
  // completes on the next advance; a target that is not finite is logged and
  // no tween starts (the id returned, 0, names none).
  Id rotate(GameObject& object, const Vec3& degrees, float seconds, Space space = Space::world,
            TweenDone on_complete = {}, Ease e = kDefaultEase);
  // Stops a tween where it is, without its completion step.
  void kill(Id id);
  void kill_all(const GameObject& object);
  // Advances every tween by dt; completion steps run here, in start order.
  void advance(float dt);
  void clear();
  // Tweens that will still advance (not completed, killed or dropped).
  std::size_t running() const;

 private:
  struct Tween;
  Id start(std::unique_ptr<Tween> t, const char* what);
  // Drops what has finished; only between passes.
  void sweep();

  Engine& engine_;
  std::vector<std::unique_ptr<Tween>> tweens_;  // start order
  Id next_id_ = 0;
  bool advancing_ = false;
};

}  // namespace pm
