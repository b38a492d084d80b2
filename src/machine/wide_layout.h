// A second placing of an overlay element for a wide canvas (a landscape
// window): once the canvas is at least `aspect` times as wide as it is high,
// the element's Rect and position take the values given here, and they go
// back to the scene's own when it narrows again. This lets the machine's
// controls stand in columns beside the cabinet on a wide screen, so the
// machine keeps the screen's full height, while a phone keeps them below it.
// An element may carry several, each from its own `aspect` on (a tablet's
// placing, a landscape window's): the widest the canvas meets is taken.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace pm::machine {

class WideLayout : public Component {
 public:
  static constexpr const char* kTypeName = "WideLayout";
  static void describe(TypeBuilder<WideLayout>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;

  float aspect = 1.2f;
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{100, 100};
  Vec3 position;
  float scale = 1;  // the element and what it holds, larger on a wide canvas

  // This placing is the one taken.
  bool wide() const;

 private:
  struct Placing {
    Vec2 anchor_min, anchor_max, pivot, size;
    Vec3 position, scale;
  };
  void apply(const Placing& p);

  Placing authored_{};
  // Set on the element's first WideLayout, which places the element for all
  // of them: the placing taken, or nullptr for the scene's own; `placed_`
  // once any was applied.
  const WideLayout* chosen_ = nullptr;
  bool placed_ = false;
};

}  // namespace pm::machine
