/*
 * Builds a Bullet world from the scene in one pass and then steps it alone. build groups the
 * colliders by the object that owns their body, makes one Bullet object per group, and joins the
 * bodies with hinges last, since each hinge looks up both ends in by_object. After that only
 * follow_kinematic reads the scene, through kept GameObject pointers that must still be valid, and
 * it has to run before step for a moved object to count in that step.
 */
#include "physics/bare_world.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/engine.h"
#include "physics/bullet_bridge.h"
#include "physics/physics.h"
#include "physics/physics_world.h"

namespace pm {

struct BareWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;
  std::vector<std::pair<GameObject*, btRigidBody*>> kinematic;
  std::map<GameObject*, btRigidBody*> by_object;

  // The world holds plain pointers, and the vectors declared after it are destroyed before it, so
  // everything is taken out first, constraints ahead of the bodies they join.
  ~Impl() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  void build(Engine& engine) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    // Colliders by the object whose body (or scenery) they make, in creation order.
    std::map<std::uint64_t, std::pair<GameObject*, std::vector<Collider*>>> groups;
    for (GameObject* o : engine.objects()) {
      if (!o->shown() || o->removal_requested()) continue;
      auto* c = o->get<Collider>();
      if (!c) continue;
      RigidBody* rb = nullptr;
      // A trigger stays on its own object; a solid collider joins the body that carries it, or
      // falls back to its own object when no owner is found.
      GameObject* owner = c->trigger ? o : body_owner(*c, &rb);
      if (!owner) owner = o;
      auto& g = groups[owner->serial()];
      g.first = owner;
      g.second.push_back(c);
    }
    for (auto& [serial, group] : groups) {
      GameObject& owner = *group.first;
      const btTransform at = transform_of(owner);
      btCollisionShape* shape = nullptr;
      // Only a lone collider with a zero centre on the owner itself can use its shape directly;
      // otherwise an offset may be needed, which a compound holds.
      if (group.second.size() == 1 && &group.second.front()->object() == &owner &&
          group.second.front()->center == Vec3{}) {
        shapes.push_back(make_shape(*group.second.front()));
        shape = shapes.back().get();
      } else {
        auto compound = std::make_unique<btCompoundShape>();
        for (Collider* c : group.second) {
          shapes.push_back(make_shape(*c));
          // The centre is scaled, turned into world space and then taken into the owner's frame.
          // With no rotation, an owner at y 1 and a collider at y 3 with scale 2 and centre 0.5
          // give world y 4 and a member at y 3.
          Vec3 s = c->object().scale();
          Vec3 centre{c->center.x * s.x, c->center.y * s.y, c->center.z * s.z};
          Quat q = c->object().rotation();
          btTransform member(bt(q), bt(c->object().position() + q.rotate(centre)));
          compound->addChildShape(at.inverse() * member, shapes.back().get());
        }
        shape = compound.get();
        shapes.push_back(std::move(compound));
      }
      const RigidBody* rb = owner.get<RigidBody>();
      const bool trigger = group.second.front()->trigger;
      if (rb && !trigger) {
        const bool kin = rb->kinematic;
        // Bullet treats mass 0 as immovable, so a dynamic body gets at least 0.0001.
        const float mass = kin ? 0 : std::max(rb->mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!kin) shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(at));
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shape, inertia));
        body->setFriction(group.second.front()->friction);
        body->setRollingFriction(group.second.front()->rolling_friction);
        body->setSpinningFriction(group.second.front()->rolling_friction);
        // Our drag divides the velocity by (1 + drag * step) each step; Bullet's
        // damping keeps (1 - d) ^ step of it: the same loss per step.
        auto damping = [](float drag) {
          // For a step of 0.02 and a drag of 1 this gives about 0.63, and 0.37 to the power 0.02
          // is about 1 / 1.02.
          return drag > 0 ? 1 - std::pow(1 + drag * PhysicsWorld::kStep, -1 / PhysicsWorld::kStep) : 0.0f;
        };
        body->setDamping(damping(rb->drag), damping(rb->angular_drag));
        body->setLinearFactor(bt(rb->linear_factor));
        body->setAngularFactor(bt(rb->angular_factor));
        if (kin) {
          body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
          // Bullet skips the motion state of a sleeping kinematic body, which would leave it
          // behind its object.
          body->setActivationState(DISABLE_DEACTIVATION);
          kinematic.emplace_back(&owner, body.get());
        }
        world.addRigidBody(body.get(), kin ? kKinematic : kDynamic, kin ? kKinematicMask : kDynamicMask);
        by_object[&owner] = body.get();
        objects.push_back(std::move(body));
      } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(at);
        object->setFriction(group.second.front()->friction);
        object->setRollingFriction(group.second.front()->rolling_friction);
        object->setSpinningFriction(group.second.front()->rolling_friction);
        if (trigger) {
          object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
          object->setActivationState(DISABLE_DEACTIVATION);
          world.addCollisionObject(object.get(), kTrigger, kTriggerMask);
        } else {
          // Scenery sleeps, so bodies at rest on it are left alone.
          object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
          object->setActivationState(ISLAND_SLEEPING);
          world.addCollisionObject(object.get(), kStatic, kStaticMask);
        }
        objects.push_back(std::move(object));
      }
    }
    for (GameObject* o : engine.objects()) {
      auto* h = o->get<HingeJoint>();
      if (!h || !h->body) continue;
      auto a = by_object.find(o), b = by_object.find(h->body.get());
      if (a == by_object.end() || b == by_object.end()) continue;
      btVector3 axis = bt(h->axis).normalized();
      // Bullet hinges turn about the z axis of their frame, so z is rotated onto the joint's axis.
      btTransform in_a(shortestArcQuat(btVector3(0, 0, 1), axis), bt(h->pivot));
      // Derived from both poses so that the two frames coincide now, making the scene's pose angle
      // zero.
      btTransform in_b = b->second->getWorldTransform().inverse() * a->second->getWorldTransform() * in_a;
      auto hinge = std::make_unique<btHingeConstraint>(*b->second, *a->second, in_b, in_a);
      // Negated and swapped, with the connected body given first: low -10 and high 40 become -40
      // and 10.
      hinge->setLimit(-h->high * SIMD_RADS_PER_DEG, -h->low * SIMD_RADS_PER_DEG, 0.9f, 0.3f, 1.0f);
      // A motor aimed at speed 0 acts as a brake; its limit is an impulse, hence torque times
      // step.
      hinge->enableAngularMotor(h->torque > 0, 0, h->torque * PhysicsWorld::kStep);
      a->second->setActivationState(DISABLE_DEACTIVATION);
      world.addConstraint(hinge.get(), true);
      constraints.push_back(std::move(hinge));
    }
  }
};

BareWorld::BareWorld(Engine& engine) : impl_(std::make_unique<Impl>()) { impl_->build(engine); }
BareWorld::~BareWorld() = default;

void BareWorld::follow_kinematic() {
  for (auto& [object, body] : impl_->kinematic) body->getMotionState()->setWorldTransform(transform_of(*object));
}

// Zero substeps makes Bullet take the whole interval as a single step, with no leftover time
// carried over.
void BareWorld::step() { impl_->world.stepSimulation(PhysicsWorld::kStep, 0, PhysicsWorld::kStep); }

// Counts scenery and triggers too, not only rigid bodies.
int BareWorld::bodies() const { return static_cast<int>(impl_->objects.size()); }

int BareWorld::awake() const {
  int n = 0;
  for (auto& o : impl_->objects)
    if (auto* b = btRigidBody::upcast(o.get()); b && !b->isStaticOrKinematicObject() && b->isActive()) ++n;
  return n;
}

}  // namespace pm
