// The simulation behind RigidBody and Collider, on Bullet. The engine calls
// advance(frame time) once a frame; the world runs fixed steps of kStep
// seconds as the accumulated frame time allows (at most kMaxStepsPerFrame a
// frame, so a stall never snowballs), and after each step delivers the
// contact and trigger events that began or ended in it.
//
// Before each step the world reads the scene: bodies and colliders that
// appeared, went or were shown or hidden; field changes (kinematic, mass,
// drag); and transforms that code or tweens set. Kinematic bodies take their
// object's transform each step, so a tween moves them continuously; a dynamic
// body whose object was moved by code is placed there. After the step the
// dynamic bodies' transforms are written back to their objects.
//
// Runs repeat exactly: bodies enter the world in object creation order and
// each scene load starts a fresh world.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pm {

class Engine;
class GameObject;
struct Collider;
struct RigidBody;
struct HingeJoint;

class PhysicsWorld {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  static constexpr int kMaxStepsPerFrame = 15;

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void advance(float dt);
  // Drops every simulated body; they are rebuilt from the scene before the next step.
  void reset();

  // The scenario driver's stand-ins for physics: `toucher` (an object with no
  // collider of its own) starts or stops touching `target` at the next event
  // point; a trigger volume sees an enter or exit, anything else a contact.
  void inject_touch(GameObject& target, GameObject& toucher);
  void end_touch(GameObject& target, GameObject& toucher);

  // Every collider of the live objects, shown or not, in creation order.
  const std::vector<Collider*>& colliders() const;

  struct Stats {
    int bodies = 0;          // simulated bodies, static ones included
    int awake = 0;           // dynamic bodies not at rest
    int touching_pairs = 0;  // pairs in contact after the last step that a side hears
    std::uint64_t steps = 0;
  };
  Stats stats() const;

  // Called by the components as they come and go.
  void add(Collider& c);
  void remove(Collider& c);
  void add(RigidBody& b);
  void remove(RigidBody& b);
  void add(HingeJoint& j);
  void remove(HingeJoint& j);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pm
