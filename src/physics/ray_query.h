// Where a ray first meets the scene's colliders: the same shapes, sizes and
// places the physics world builds from them (sphere, capsule, cylinder, box),
// worked out from the components as they stand, so a look can ask it during
// any frame without touching the simulation. Triggers, hidden objects and
// whatever lies beneath `ignore` (the asker's own body) are passed through.
#pragma once

#include <optional>

#include "engine/math.h"

namespace pm {

class Engine;
class GameObject;
struct Collider;

struct RayHit {
  Vec3 point;
  float distance = 0;
  const Collider* collider = nullptr;
};

// `direction` need not be of unit length; `max_distance` is along its unit.
std::optional<RayHit> cast_ray(const Engine& engine, const Vec3& origin, const Vec3& direction, float max_distance,
                               const GameObject* ignore = nullptr);

}  // namespace pm
