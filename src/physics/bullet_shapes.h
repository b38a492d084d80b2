// The Bullet shape of a Collider, at its object's scale: one place that
// decides it, for the world and for the benchmark's bare world.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>

namespace pm {

struct Collider;

std::unique_ptr<btCollisionShape> make_shape(const Collider& c);

}  // namespace pm
