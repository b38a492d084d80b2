// What our physics components and Bullet share, in one place for the world
// and for the benchmark's bare world: conversions, the collision groups, the
// object whose body a collider makes, and the Bullet shape of a Collider at
// its object's scale.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>

#include "engine/game_object.h"
#include "engine/math.h"

namespace pm {

struct Collider;
struct RigidBody;

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform transform_of(const GameObject& o) { return btTransform(bt(o.rotation()), bt(o.position())); }

// Who collides with whom.
enum Group : int { kDynamic = 1, kStatic = 2, kKinematic = 4, kTrigger = 32 };
inline constexpr int kDynamicMask = kDynamic | kStatic | kKinematic | kTrigger;
inline constexpr int kKinematicMask = kDynamic | kTrigger;
inline constexpr int kStaticMask = kDynamic;
inline constexpr int kTriggerMask = kDynamic | kKinematic;

// The nearest object from the collider's up that carries a RigidBody (set in
// `rb`), or nullptr: the collider is then scenery or a trigger of its own.
GameObject* body_owner(const Collider& c, RigidBody** rb);

std::unique_ptr<btCollisionShape> make_shape(const Collider& c);

}  // namespace pm
