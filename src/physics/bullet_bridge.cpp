/*
 * Finds which body a collider belongs to and builds its Bullet shape from the scaled size.
 */
#include "physics/bullet_bridge.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "physics/physics.h"

namespace pm {

GameObject* body_owner(const Collider& c, RigidBody** rb) {
  // The search starts at the collider's own object, so its own RigidBody wins over a parent's.
  for (GameObject* o = &c.object(); o; o = o->parent())
    if (auto* b = o->get<RigidBody>()) {
      *rb = b;
      return o;
    }
  *rb = nullptr;
  return nullptr;
}

std::unique_ptr<btCollisionShape> make_shape(const Collider& c) {
  Vec3 s = c.object().scale();
  // Mirrored scales give positive extents, and the floor below keeps flat shapes from having zero
  // thickness.
  Vec3 size{std::fabs(c.size.x * s.x), std::fabs(c.size.y * s.y), std::fabs(c.size.z * s.z)};
  const float tiny = 1e-3f;
  size = {std::max(size.x, tiny), std::max(size.y, tiny), std::max(size.z, tiny)};
  switch (c.shape) {
    case ColliderShape::sphere:
      return std::make_unique<btSphereShape>(std::min({size.x, size.y, size.z}) / 2);
    case ColliderShape::capsule: {
      float r = std::min(size.x, size.z) / 2;
      // Bullet's capsule height leaves out the round ends: size (1, 3, 1) gives radius 0.5 and
      // height 2.
      return std::make_unique<btCapsuleShape>(r, std::max(size.y - 2 * r, 0.0f));
    }
    case ColliderShape::cylinder:
      return std::make_unique<btCylinderShape>(btVector3(size.x / 2, size.y / 2, size.z / 2));
    case ColliderShape::box:
      break;
  }
  return std::make_unique<btBoxShape>(btVector3(size.x / 2, size.y / 2, size.z / 2));
}

}  // namespace pm
