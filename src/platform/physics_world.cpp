/*
 * Accepts the physics world's calls without simulating: no component is recorded and stats()
 * reports zeros.
 */
#include "platform/physics_world.h"

namespace pm {
struct PhysicsWorld::Impl {};
PhysicsWorld::PhysicsWorld(Engine&) : impl_(std::make_unique<Impl>()) {}
// Defined after Impl is complete, since unique_ptr needs the full type to delete it.
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::advance(float) {}
void PhysicsWorld::reset() {}
void PhysicsWorld::inject_touch(GameObject&, GameObject&) {}
void PhysicsWorld::end_touch(GameObject&, GameObject&) {}
PhysicsWorld::Stats PhysicsWorld::stats() const { return {}; }
void PhysicsWorld::add(Collider&) {}
void PhysicsWorld::remove(Collider&) {}
void PhysicsWorld::add(RigidBody&) {}
void PhysicsWorld::remove(RigidBody&) {}
}  // namespace pm
