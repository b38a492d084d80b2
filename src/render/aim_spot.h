// A cue to aim by: each frame the component's object goes to where a ray
// straight down from `source` first meets the scene (the pile, a prize, the
// floor), `lift` above it, so a spot drawn there shows where the source will
// land. The source's own colliders, and everything beneath it, are not in
// the way. With nothing below within `reach`, the spot stays where it was.
// A `beam`, when given, is a line kept running from the source down to the
// spot: it shows the drop even where the spot itself is hidden in the pile.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm {

class GameObject;
struct LineRenderer;

struct AimSpot : Component {
  static constexpr const char* kTypeName = "AimSpot";
  static void describe(TypeBuilder<AimSpot>& t);

  Ref<GameObject> source;
  Ref<LineRenderer> beam;
  float lift = 0.02f;
  float reach = 30;

  void start() override { update(0); }
  void update(float dt) override;
};

}  // namespace pm
