/*
 * Exposes the fields of the physics components by name and ties each component's lifetime to the
 * world. Waking hands the world a raw pointer to the component, and the destructor takes it back,
 * so the world never steps with a dead one. Nothing is simulated here: the world reads the fields
 * at its next step.
 */
#include "physics/physics.h"

#include <array>

#include "engine/engine.h"
#include "physics/physics_world.h"

namespace pm {

namespace {
// Same order as ColliderShape's enumerators: capsule is value 2 and sits at index 2.
constexpr std::array<std::string_view, 4> kShapeNames{"box", "sphere", "capsule", "cylinder"};
}

std::span<const std::string_view> enum_names(ColliderShape) { return kShapeNames; }

void Collider::describe(TypeBuilder<Collider>& t) {
  t.field("shape", &Collider::shape)
      .field("size", &Collider::size)
      .field("center", &Collider::center)
      .field("trigger", &Collider::trigger)
      .field("friction", &Collider::friction)
      .field("rolling_friction", &Collider::rolling_friction)
      .field("restitution", &Collider::restitution);
}

// Only records the collider; its Bullet shape is built at the start of the next step.
void Collider::awake() { engine().physics().add(*this); }

// Components die with their object, while the engine (and its world) still lives.
Collider::~Collider() { object().engine().physics().remove(*this); }

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
  t.field("mass", &RigidBody::mass)
      .field("kinematic", &RigidBody::kinematic)
      .field("drag", &RigidBody::drag)
      .field("angular_drag", &RigidBody::angular_drag)
      .field("use_gravity", &RigidBody::use_gravity)
      .field("continuous", &RigidBody::continuous)
      .field("linear_factor", &RigidBody::linear_factor)
      .field("angular_factor", &RigidBody::angular_factor);
}

void RigidBody::awake() { engine().physics().add(*this); }

// Pairs touching this object are dropped too, so their end goes unreported.
RigidBody::~RigidBody() { object().engine().physics().remove(*this); }

void HingeJoint::describe(TypeBuilder<HingeJoint>& t) {
  // angle_ is a result, overwritten after each step while the hinge is constrained.
  t.field("body", &HingeJoint::body)
      .field("pivot", &HingeJoint::pivot)
      .field("axis", &HingeJoint::axis)
      .field("low", &HingeJoint::low)
      .field("high", &HingeJoint::high)
      .field("target", &HingeJoint::target)
      .field("torque", &HingeJoint::torque)
      .field("speed", &HingeJoint::speed)
      .field("share_contacts", &HingeJoint::share_contacts)
      .state("angle", &HingeJoint::angle_);
}

void HingeJoint::awake() { engine().physics().add(*this); }

// Drops the Bullet constraint at once, not at the next step.
HingeJoint::~HingeJoint() { object().engine().physics().remove(*this); }

void register_physics_types(Registry& registry) {
  registry.add<Collider>();
  registry.add<RigidBody>();
  registry.add<HingeJoint>();
}

}  // namespace pm
