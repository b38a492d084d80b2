// Bodies and colliders: the physics side of a scene, simulated on Bullet by
// PhysicsWorld (physics_world.h). These components are plain data; the world
// reads them before every fixed step, so code changes a body by setting its
// fields (rb->kinematic = false; rb->drag = 10;) and the next step follows.
//
// - An object with a RigidBody is a body: dynamic (moved by physics) or
//   kinematic (moved by code or tweens, pushing dynamic bodies as it goes).
//   The Colliders on its object and on descendants without a RigidBody of
//   their own form its one compound shape; animating those descendants
//   (a claw's arms) reshapes the body.
// - A HingeJoint on a body's object holds it to another body: it turns about
//   one axis only, within limits, driven by a motor of capped torque.
// - A Collider with no RigidBody on its object or above it is static scenery.
// - A Collider with `trigger` set is a volume that reports enter and exit
//   instead of pushing anything; it follows its object.
//
// Contact begin and end go to the components of both objects (the body's own
// object for a compound) after the fixed step in which the touching started
// or ended, with the other object and its tag. Hidden objects take no part.
#pragma once

#include <span>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm {

enum class ColliderShape { box, sphere, capsule, cylinder };
std::span<const std::string_view> enum_names(ColliderShape);

struct Collider final : Component {
  static constexpr const char* kTypeName = "Collider";
  static void describe(TypeBuilder<Collider>& t);

  ColliderShape shape = ColliderShape::box;
  // The shape's bounding box along the object's axes, before its scale, as
  // for MeshRenderer: spheres take the smallest extent, capsules and
  // cylinders stand along y.
  Vec3 size{1, 1, 1};
  Vec3 center;           // offset from the object, in its own axes
  bool trigger = false;  // reports enter and exit, pushes nothing
  float friction = 0.5f;
  // Resistance to rolling and to spinning on the spot, as a share of the
  // weight on each contact: round bodies with none roll apart on a flat floor
  // and never stay in a heap.
  float rolling_friction = 0;
  float restitution = 0;

  void awake() override;
  ~Collider() override;
};

struct RigidBody final : Component {
  static constexpr const char* kTypeName = "RigidBody";
  static void describe(TypeBuilder<RigidBody>& t);

  float mass = 1;
  bool kinematic = false;
  // Per-second damping: each fixed step divides the velocity by (1 + drag * step).
  float drag = 0;
  float angular_drag = 0.05f;
  bool use_gravity = true;
  // Continuous collision detection, for small fast bodies.
  bool continuous = false;
  // How much of its motion physics gives the body along and about each world
  // axis: 0 holds it (a claw on its cable falls straight down, upright).
  Vec3 linear_factor{1, 1, 1};
  Vec3 angular_factor{1, 1, 1};

  void awake() override;
  ~RigidBody() override;

  // The body's velocity after the last step (zero before its first one).
  Vec3 velocity() const { return velocity_; }
  // True while physics holds the body at rest.
  bool sleeping() const { return sleeping_; }

 private:
  friend class PhysicsWorld;
  Vec3 velocity_;
  bool sleeping_ = false;
};

// A hinge from this object's body to the body of `body`, about `axis` through
// `pivot` (both in this object's own axes). Angles are degrees from the pose
// the two bodies had when the scene was built. The motor turns the hinge
// towards `target` at up to `speed`, with at most `torque`: anything pushing
// back harder stops it, and with torque 0 the hinge swings free. Code changes
// target and torque between steps; the world takes them before each step.
struct HingeJoint final : Component {
  static constexpr const char* kTypeName = "HingeJoint";
  static void describe(TypeBuilder<HingeJoint>& t);

  Ref<GameObject> body;  // the body it hangs from
  Vec3 pivot;
  Vec3 axis{0, 0, 1};
  float low = -180, high = 180;  // limits
  float target = 0;
  float torque = 0;    // newton metres
  float speed = 180;   // degrees per second
  // Contacts of this body count as the other body's (a claw's arms are the claw).
  bool share_contacts = false;

  void awake() override;
  ~HingeJoint() override;

  // The hinge's angle after the last step.
  float angle() const { return angle_; }

 private:
  friend class PhysicsWorld;
  float angle_ = 0;
};

void register_physics_types(Registry& registry);

}  // namespace pm
