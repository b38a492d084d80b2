// Cosmetic motion for UI objects: an entrance each time an object is shown,
// a burst of confetti, and a gentle idle motion that keeps a screen alive. They change nothing but how things look (scale,
// an offset that they undo, their own pieces) and draw only from the
// engine's cosmetic random source, so no game draw or state depends on them.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm {

enum class ShowStyle {
  pop,    // grows in from small with an overshoot
  shake,  // shakes side to side and settles
  drop,   // falls in from above and bounces
};
std::span<const std::string_view> enum_names(ShowStyle);

// Plays its entrance each time its object is shown (its first frame step
// after being hidden).
struct ShowEffect : Component {
  static constexpr const char* kTypeName = "ShowEffect";
  static void describe(TypeBuilder<ShowEffect>& t);
  // Takes the first pose at once, so a first showing never flashes at rest.
  void awake() override;
  void update(float dt) override;

  ShowStyle style = ShowStyle::pop;
  float duration = 0.45f;  // seconds
  float strength = 1;      // pop: scale of the overshoot; shake, drop: canvas units ×40

  // Starts the entrance again at the next frame step.
  void replay() { last_frame_ = 0; }

 private:
  std::uint64_t last_frame_ = 0;
  float elapsed_ = 0;
  Vec3 rest_position_;
  Vec3 rest_scale_{1, 1, 1};
  void pose(float t);
};

enum class IdleStyle {
  breathe,  // grows and shrinks a little around its own size
  bob,      // floats up and down
  pulse,    // its texts, pictures and fills fade a little and come back
};
std::span<const std::string_view> enum_names(IdleStyle);

// Moves its object for as long as it is shown, in a loop of `period` seconds
// of frame time, so a headless run draws the same frames every time. It moves
// around its rest pose and never drifts from it; shown again after being
// hidden, it starts its loop over.
struct IdleMotion : Component {
  static constexpr const char* kTypeName = "IdleMotion";
  static void describe(TypeBuilder<IdleMotion>& t);
  void awake() override;
  void update(float dt) override;

  IdleStyle style = IdleStyle::breathe;
  float period = 2;     // seconds
  float amount = 0.04f; // breathe: share of its size; bob: canvas units; pulse: share of opacity
  float phase = 0;      // share of a period it starts into the loop, to keep neighbours apart

 private:
  std::uint64_t last_frame_ = 0;
  float elapsed_ = 0;
  Vec3 rest_position_;
  Vec3 rest_scale_{1, 1, 1};
  struct Tint {
    Color* color;
    float alpha;
  };
  std::vector<Tint> tints_;  // pulse: what it fades, with each one's own opacity
  void pose();
};

// Throws `amount` pieces of confetti from its rectangle's centre each time its
// object is shown; they fall, flutter and fade within `duration`.
struct Confetti : Component {
  static constexpr const char* kTypeName = "Confetti";
  static void describe(TypeBuilder<Confetti>& t);
  void awake() override;
  void update(float dt) override;

  int pieces = 40;     // made once, when the scene is built
  int amount = 24;     // thrown per burst (at most `pieces`)
  float duration = 1.6f;
  float speed = 700;   // canvas units per second, the fastest throw

 private:
  struct Piece {
    Ref<GameObject> object;
    Vec2 velocity;
    float spin = 0, phase = 0;
    Color color;
  };
  void burst();
  std::vector<Piece> pieces_;
  std::uint64_t last_frame_ = 0;
  float elapsed_ = 0;
};

}  // namespace pm
