#include "physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/engine.h"
#include "physics/bullet_bridge.h"
#include "physics/physics.h"

namespace pm {

namespace {

// Who may touch whom. Kinematic bodies and scenery never meet (neither moves
// the other), triggers see moving bodies only.

const btVector3 kGravity(0, -9.81f, 0);
// How quickly a hinge motor closes on its target: the way left in this many seconds.
constexpr btScalar kMotorLag = 0.05f;

Vec3 pm_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat pm_quat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

bool same_rotation(const Quat& a, const Quat& b) { return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z; }

bool same(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

// Drag divides a velocity by (1 + drag * step) after every step. Bullet's own
// damping acts before gravity is added, which would let a body fall faster
// than g / drag; we damp after the step instead.
btScalar kept_after_drag(float drag) {
  return drag > 0 ? static_cast<btScalar>(1.0 / (1.0 + drag * PhysicsWorld::kStep)) : 1;
}




}  // namespace

struct PhysicsWorld::Impl {
  enum class Kind { fixed, body, trigger };

  struct Member {
    Collider* collider;
    btTransform local;  // relative to the actor's object, centre included
    // The local transforms of the objects from the collider's up to the
    // actor's, as last seen.
    std::vector<std::pair<Vec3, Quat>> chain;
  };

  // One collision object of the world: a body with its compound, a static
  // object's collider, or a trigger volume.
  // Actors are known by their object's serial, so that every walk over them
  // (and so the order bodies enter Bullet) follows creation order.
  using Key = std::pair<std::uint64_t, Kind>;
  static constexpr Key kNone{0, Kind::fixed};

  struct Actor {
    Key key;
    Kind kind;
    GameObject* owner;
    // Whose contacts these are: the owner, or for a jointed body that shares
    // them, the body it hangs from.
    GameObject* reports = nullptr;
    RigidBody* rb = nullptr;
    std::vector<Member> members;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCompoundShape> compound;  // when the shape is not one plain child
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btCollisionObject> object;
    btTransform last;  // the owner's world transform as last applied or written back
    // A dynamic body's local place as last written: when code changes it, the
    // body is put there; when only a parent moved, physics keeps the body.
    Vec3 last_local_position;
    Quat last_local_rotation;
    // The body settings the Bullet object was made with.
    bool kinematic = false;
    float mass = 0, drag = -1, angular_drag = -1;
    bool gravity = true;
    Vec3 linear_factor{1, 1, 1}, angular_factor{1, 1, 1};
    btRigidBody* body() const { return kind == Kind::body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  };

  struct ColliderRecord {
    Collider* collider;
    Key key = kNone;  // the actor it belongs to
    GameObject* owner = nullptr;
    bool trigger = false;  // as last seen
  };

  // The actors in key order, in one array: every step walks them all.
  struct Actors {
    std::vector<std::unique_ptr<Actor>> list;
    using iterator = std::vector<std::unique_ptr<Actor>>::iterator;
    iterator lower(const Key& key) {
      return std::lower_bound(list.begin(), list.end(), key,
                              [](const std::unique_ptr<Actor>& a, const Key& k) { return a->key < k; });
    }
    Actor* find(const Key& key) const {
      auto it = const_cast<Actors*>(this)->lower(key);
      return it != list.end() && (*it)->key == key ? it->get() : nullptr;
    }
    void erase(const Key& key) {
      if (auto it = lower(key); it != list.end() && (*it)->key == key) list.erase(it);
    }
    void insert(std::unique_ptr<Actor> actor) {
      auto it = lower(actor->key);
      list.insert(it, std::move(actor));
    }
    auto begin() { return list.begin(); }
    auto end() { return list.end(); }
    std::size_t size() const { return list.size(); }
    void clear() { list.clear(); }
  };
  struct BodyRecord {
    RigidBody* rb;
    bool shown = false;
  };

  // Two objects in touch. The objects are held raw: an object's collider or
  // body tells the world when it goes (forget), and pairs with it are dropped.
  struct Pair {
    std::uint64_t a, b;  // object serials, a < b
    bool trigger;
    GameObject* oa;
    GameObject* ob;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
  };
  // A hinge as Bullet holds it, with the frames it was first made with, so a
  // body made again (kinematic to dynamic) keeps the same zero angle.
  struct Joint {
    HingeJoint* joint;
    std::unique_ptr<btHingeConstraint> constraint;
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
    bool framed = false;
    btTransform in_a = btTransform::getIdentity(), in_b = btTransform::getIdentity();
  };
  struct Injected {
    std::weak_ptr<GameObject> target, toucher;
    bool trigger;
    std::uint64_t target_serial, toucher_serial;
  };

  explicit Impl(Engine& e) : engine(e) { make_world(); }
  ~Impl() { drop_world(); }

  void make_world() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(kGravity);
    // Scenery's boxes are updated when it moves, not every step.
    world->setForceUpdateAllAabbs(false);
  }

  void drop_world() {
    for (Joint& j : joints) drop_constraint(j);
    for (auto& actor : actors)
      if (actor->object) world->removeCollisionObject(actor->object.get());
    actors.clear();
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
  }

  // --- the scene's bodies and colliders, brought into the world

  // The actor a collider belongs to now, and that actor's object.
  std::pair<Key, GameObject*> key_of(const Collider& c) const {
    GameObject& o = c.object();
    if (o.removal_requested() || !o.shown()) return {kNone, nullptr};
    if (c.trigger) return {{o.serial(), Kind::trigger}, &o};
    RigidBody* rb = nullptr;
    if (GameObject* owner = body_owner(c, &rb)) return {{owner->serial(), Kind::body}, owner};
    return {{o.serial(), Kind::fixed}, &o};
  }

  void sync_membership() {
    // Which actor a collider belongs to follows from the hierarchy, the shown
    // flags, the components held and the collider's trigger: with none of
    // them changed since the last look, nothing has.
    const std::uint64_t version = GameObject::structure_version();
    if (version == membership_version && !membership_stale && dirty.empty()) {
      bool triggers_same = true;
      for (const auto& r : colliders) triggers_same = triggers_same && r.trigger == r.collider->trigger;
      if (triggers_same) return;
    }
    membership_version = version;
    membership_stale = false;
    for (auto& r : colliders) {
      r.trigger = r.collider->trigger;
      auto [key, owner] = key_of(*r.collider);
      if (key != r.key) {
        if (r.key != kNone) dirty.insert(r.key);
        if (key != kNone) dirty.insert(key);
        r.key = key;
      }
      r.owner = owner;
    }
    for (auto& r : bodies) {
      GameObject& o = r.rb->object();
      bool shown = !o.removal_requested() && o.shown();
      if (shown != r.shown) {
        dirty.insert({o.serial(), Kind::body});
        r.shown = shown;
      }
    }
    if (dirty.empty()) return;
    for (const auto& key : dirty) rebuild(key);
    dirty.clear();
  }

  // The member's shape placement relative to the actor's object.
  static btTransform relative(const GameObject& owner, const Collider& c) {
    Vec3 s = c.object().scale();
    Vec3 centre{c.center.x * s.x, c.center.y * s.y, c.center.z * s.z};
    btTransform member(bt(c.object().rotation()), bt(c.object().position() + c.object().rotation().rotate(centre)));
    return transform_of(owner).inverse() * member;
  }

  void rebuild(const Key& key) {
    btVector3 velocity(0, 0, 0), spin(0, 0, 0);
    bool had_body = false;
    if (Actor* old = actors.find(key)) {
      if (btRigidBody* b = old->body()) {
        velocity = b->getLinearVelocity();
        spin = b->getAngularVelocity();
        had_body = true;
        for (Joint& j : joints)
          if (j.a == b || j.b == b) drop_constraint(j);
      }
      world->removeCollisionObject(old->object.get());
      actors.erase(key);
    }
    std::vector<Collider*> members;
    GameObject* owner = nullptr;
    for (auto& r : colliders)
      if (r.key == key) {
        members.push_back(r.collider);
        owner = r.owner;
      }
    if (members.empty()) return;
    auto actor = std::make_unique<Actor>();
    actor->key = key;
    actor->kind = key.second;
    actor->owner = owner;
    actor->reports = owner;
    if (key.second == Kind::body) actor->rb = owner->get<RigidBody>();
    if (actor->kind == Kind::body && !(actor->rb && !owner->removal_requested() && owner->shown())) return;

    for (Collider* c : members) {
      actor->members.push_back({c, relative(*owner, *c), {}});
      actor->shapes.push_back(make_shape(*c));
    }
    btCollisionShape* shape = actor->shapes.front().get();
    bool plain = actor->members.size() == 1 && actor->members.front().local.getOrigin().length2() < 1e-12f &&
                 std::fabs(actor->members.front().local.getRotation().w()) > 1 - 1e-6f;
    if (!plain) {
      actor->compound = std::make_unique<btCompoundShape>();
      for (std::size_t i = 0; i < actor->members.size(); ++i)
        actor->compound->addChildShape(actor->members[i].local, actor->shapes[i].get());
      shape = actor->compound.get();
    }
    const Collider& material = *members.front();
    actor->last = transform_of(*owner);
    remember_local(*actor);
    for (Member& m : actor->members)
      for (GameObject* o = &m.collider->object(); o && o != owner; o = o->parent())
        m.chain.emplace_back(o->local_position(), o->local_rotation());

    if (actor->kind == Kind::body) {
      make_body(*actor, shape);
      btRigidBody* b = actor->body();
      if (had_body && !actor->kinematic) {
        b->setLinearVelocity(velocity);
        b->setAngularVelocity(spin);
      }
    } else {
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shape);
      object->setWorldTransform(actor->last);
      actor->object = std::move(object);
      if (actor->kind == Kind::trigger) {
        actor->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                         btCollisionObject::CF_KINEMATIC_OBJECT);
        actor->object->setActivationState(DISABLE_DEACTIVATION);
        world->addCollisionObject(actor->object.get(), kTrigger, kTriggerMask);
      } else {
        actor->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        actor->object->setActivationState(ISLAND_SLEEPING);
        world->addCollisionObject(actor->object.get(), kStatic, kStaticMask);
      }
    }
    actor->object->setFriction(material.friction);
    actor->object->setRollingFriction(material.rolling_friction);
    actor->object->setSpinningFriction(material.rolling_friction);
    actor->object->setRestitution(material.restitution);
    actor->object->setUserPointer(actor.get());
    world->updateSingleAabb(actor->object.get());
    actors.insert(std::move(actor));
  }

  void make_body(Actor& actor, btCollisionShape* shape) {
    const RigidBody& rb = *actor.rb;
    actor.kinematic = rb.kinematic;
    actor.mass = std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!actor.kinematic) shape->calculateLocalInertia(actor.mass, inertia);
    actor.motion = std::make_unique<btDefaultMotionState>(actor.last);
    btRigidBody::btRigidBodyConstructionInfo info(actor.kinematic ? 0 : actor.mass, actor.motion.get(), shape, inertia);
    auto body = std::make_unique<btRigidBody>(info);
    actor.gravity = rb.use_gravity;
    if (!actor.gravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (actor.kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    actor.drag = rb.drag;
    actor.angular_drag = rb.angular_drag;
    actor.linear_factor = rb.linear_factor;
    actor.angular_factor = rb.angular_factor;
    body->setLinearFactor(bt(rb.linear_factor));
    body->setAngularFactor(bt(rb.angular_factor));
    if (rb.continuous) {
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      btScalar extent = (hi - lo).minAxis() == 0 ? (hi - lo).x() : (hi - lo)[(hi - lo).minAxis()];
      body->setCcdMotionThreshold(extent * 0.25f);
      body->setCcdSweptSphereRadius(extent * 0.2f);
    }
    actor.object = std::move(body);
    world->addRigidBody(actor.body(), actor.kinematic ? kKinematic : kDynamic,
                        actor.kinematic ? kKinematicMask : kDynamicMask);
    if (!actor.gravity) actor.body()->setGravity(btVector3(0, 0, 0));
  }

  // Field changes that need the body made again (kinematic, mass, gravity),
  // and those Bullet takes in place (drag).
  void sync_settings(Actor& actor) {
    const RigidBody& rb = *actor.rb;
    if (rb.kinematic != actor.kinematic || std::max(rb.mass, 1e-4f) != actor.mass || rb.use_gravity != actor.gravity) {
      dirty.insert({actor.owner->serial(), Kind::body});
      return;
    }
    actor.drag = rb.drag;
    actor.angular_drag = rb.angular_drag;
    // Compared with what was applied, so a body left alone costs no look into Bullet's.
    if (!(rb.linear_factor == actor.linear_factor)) {
      actor.linear_factor = rb.linear_factor;
      actor.body()->setLinearFactor(bt(rb.linear_factor));
    }
    if (!(rb.angular_factor == actor.angular_factor)) {
      actor.angular_factor = rb.angular_factor;
      actor.body()->setAngularFactor(bt(rb.angular_factor));
    }
  }

  // Whether code moved the object since the world last placed or read it:
  // its own local transform, compared without building the world one.
  static bool moved_by_code(const Actor& actor) {
    const GameObject& o = *actor.owner;
    return !(o.local_position() == actor.last_local_position) ||
           !same_rotation(o.local_rotation(), actor.last_local_rotation);
  }
  static void remember_local(Actor& actor) {
    actor.last_local_position = actor.owner->local_position();
    actor.last_local_rotation = actor.owner->local_rotation();
  }

  void sync_transforms() {
    for (auto& actor_ptr : actors) {
      Actor& actor = *actor_ptr;
      if (actor.owner->removal_requested()) continue;
      btRigidBody* body = actor.body();
      if (body) sync_settings(actor);
      if (body && actor.kinematic) {
        // Kinematic bodies take the object's place every step, so Bullet sees their motion.
        actor.last = transform_of(*actor.owner);
        actor.motion->setWorldTransform(actor.last);
      } else if (body) {
        // A dynamic body is placed only where code put it; when a parent
        // moved, physics keeps it. A body at rest costs nothing here.
        if (moved_by_code(actor)) {
          btTransform now = transform_of(*actor.owner);
          body->setWorldTransform(now);
          body->setInterpolationWorldTransform(now);
          actor.motion->setWorldTransform(now);
          body->activate(true);
          world->updateSingleAabb(body);
          actor.last = now;
          remember_local(actor);
        }
      } else if (actor.owner->parent() || moved_by_code(actor)) {
        btTransform now = transform_of(*actor.owner);
        if (!same(now, actor.last)) {
          actor.object->setWorldTransform(now);
          world->updateSingleAabb(actor.object.get());
          actor.last = now;
        }
        remember_local(actor);
      }
      if (actor.compound) sync_members(actor);
    }
    if (!dirty.empty()) {
      for (const auto& key : dirty) rebuild(key);
      dirty.clear();
    }
  }

  // Animated parts of a compound reshape it. A member is looked at again only
  // when an object between it and the body changed its local transform.
  void sync_members(Actor& actor) {
    bool changed = false;
    for (std::size_t i = 0; i < actor.members.size(); ++i) {
      Member& m = actor.members[i];
      bool moved = false;
      std::size_t at = 0;
      for (GameObject* o = &m.collider->object(); o && o != actor.owner; o = o->parent(), ++at) {
        if (at >= m.chain.size()) m.chain.resize(at + 1);
        auto& [pos, rot] = m.chain[at];
        if (!(o->local_position() == pos) || !same_rotation(o->local_rotation(), rot)) {
          pos = o->local_position();
          rot = o->local_rotation();
          moved = true;
        }
      }
      if (!moved) continue;
      btTransform local = relative(*actor.owner, *m.collider);
      if (!same(local, m.local)) {
        m.local = local;
        actor.compound->updateChildTransform(static_cast<int>(i), local, false);
        changed = true;
      }
    }
    if (!changed) return;
    actor.compound->recalculateLocalAabb();
    if (btRigidBody* b = actor.body()) b->activate(true);
    world->updateSingleAabb(actor.object.get());
  }

  void write_back() {
    int awake = 0;
    for (auto& actor_ptr : actors) {
      Actor& actor = *actor_ptr;
      btRigidBody* body = actor.body();
      if (!body || actor.kinematic || actor.owner->removal_requested()) continue;
      bool sleeping = !body->isActive();
      actor.rb->sleeping_ = sleeping;
      if (sleeping) {
        actor.rb->velocity_ = Vec3{};
        // A sleeping body's object only needs writing when a parent carried it off.
        if (!actor.owner->parent() || same(transform_of(*actor.owner), body->getWorldTransform())) continue;
      } else {
        body->setLinearVelocity(body->getLinearVelocity() * kept_after_drag(actor.drag));
        body->setAngularVelocity(body->getAngularVelocity() * kept_after_drag(actor.angular_drag));
        actor.rb->velocity_ = pm_vec(body->getLinearVelocity());
        ++awake;
      }
      const btTransform& t = body->getWorldTransform();
      actor.owner->set_position(pm_vec(t.getOrigin()));
      actor.owner->set_rotation(pm_quat(t.getRotation()));
      actor.last = t;
      remember_local(actor);
    }
    stats_awake = awake;
  }

  // --- hinges

  void drop_constraint(Joint& j) {
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
  }

  btRigidBody* body_of(const GameObject* o) const {
    if (!o || o->removal_requested()) return nullptr;
    Actor* actor = actors.find({o->serial(), Kind::body});
    return actor ? actor->body() : nullptr;
  }

  void sync_joints() {
    for (Joint& j : joints) {
      HingeJoint& h = *j.joint;
      GameObject* other = h.body.get();
      btRigidBody* a = body_of(&h.object());
      btRigidBody* b = body_of(other);
      if (!a || !b || a == b) {
        if (a) static_cast<Actor*>(a->getUserPointer())->reports = &h.object();
        drop_constraint(j);
        continue;
      }
      if (a != j.a || b != j.b) make_constraint(j, a, b);
      auto* ra = static_cast<Actor*>(a->getUserPointer());
      ra->reports = h.share_contacts ? other : ra->owner;
      const btScalar target = h.target * SIMD_RADS_PER_DEG;
      const btScalar top = std::fabs(h.speed) * SIMD_RADS_PER_DEG;
      // Proportional to the way left, so the arm arrives instead of overshooting.
      btScalar velocity = std::clamp((target - hinge_angle(j)) / kMotorLag, -top, top);
      j.constraint->enableAngularMotor(h.torque > 0, -velocity, std::max(h.torque, 0.0f) * PhysicsWorld::kStep);
    }
  }

  // `a` is the jointed body, `b` the one it hangs from. Bullet measures the
  // angle of its second body against its first, so b goes first.
  void make_constraint(Joint& j, btRigidBody* a, btRigidBody* b) {
    drop_constraint(j);
    HingeJoint& h = *j.joint;
    if (!j.framed) {
      // The hinge's z axis along `axis`, at the pivot; the same place seen from
      // the other body in the pose the scene was built with.
      Vec3 s = h.object().scale();
      btVector3 axis = bt(h.axis);
      if (axis.length2() < 1e-12f) axis = btVector3(0, 0, 1);
      axis.normalize();
      j.in_a = btTransform(shortestArcQuat(btVector3(0, 0, 1), axis),
                           btVector3(h.pivot.x * s.x, h.pivot.y * s.y, h.pivot.z * s.z));
      j.in_b = b->getWorldTransform().inverse() * a->getWorldTransform() * j.in_a;
      j.framed = true;
    }
    j.constraint = std::make_unique<btHingeConstraint>(*b, *a, j.in_b, j.in_a);
    j.constraint->setLimit(-h.high * SIMD_RADS_PER_DEG, -h.low * SIMD_RADS_PER_DEG, 0.9f, 0.3f, 1.0f);
    // Jointed bodies never sleep: the body they hang from may move without waking them.
    a->setActivationState(DISABLE_DEACTIVATION);
    // Bodies hung from the same one (a claw's arms) pass through each other.
    for (const Joint& other : joints)
      if (other.constraint && other.b == b && other.a != a) {
        a->setIgnoreCollisionCheck(other.a, true);
        other.a->setIgnoreCollisionCheck(a, true);
      }
    world->addConstraint(j.constraint.get(), true);
    j.a = a;
    j.b = b;
  }

  // Bullet turns its hinge the other way round from our rotations (a turn
  // of +x towards +y about z is positive here).
  static btScalar hinge_angle(Joint& j) { return -j.constraint->getHingeAngle(); }

  void read_joints() {
    for (Joint& j : joints)
      if (j.constraint) j.joint->angle_ = hinge_angle(j) * SIMD_DEGS_PER_RAD;
  }

  // --- contacts and triggers

  // The pairs in touch after this step, into `now` (kept between steps, so
  // finding them allocates nothing once it has grown).
  void touching_now() {
    now.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      int points = m->getNumContacts();
      if (points == 0) continue;
      auto* a = static_cast<Actor*>(m->getBody0()->getUserPointer());
      auto* b = static_cast<Actor*>(m->getBody1()->getUserPointer());
      if (!a || !b || a->reports == b->reports) continue;
      // A pair no component on either side hears is not tracked: most of a
      // pile's contacts are between bodies that listen for none.
      if (!a->reports->hears_contacts() && !b->reports->hears_contacts()) continue;
      if (a->reports->removal_requested() || b->reports->removal_requested()) continue;
      bool trigger = a->kind == Kind::trigger || b->kind == Kind::trigger;
      if (trigger) {
        // A volume holds a body only while they overlap, not when they merely come close.
        bool overlap = false;
        for (int p = 0; p < points && !overlap; ++p) overlap = m->getContactPoint(p).getDistance() <= 0;
        if (!overlap) continue;
      }
      add_pair(now, a->reports, b->reports, trigger);
    }
    for (auto it = injected.begin(); it != injected.end();) {
      auto t = it->target.lock(), o = it->toucher.lock();
      if (!t || !o || t->removal_requested() || o->removal_requested()) {
        // An injected toucher may carry no collider, so nothing else forgets it:
        // like a collider that goes, its pairs end unheard (once it is freed a
        // pair delivered to it would reach freed memory).
        if (!t || t->removal_requested()) forget(it->target_serial);
        if (!o || o->removal_requested()) forget(it->toucher_serial);
        it = injected.erase(it);
        continue;
      }
      add_pair(now, t.get(), o.get(), it->trigger);
      ++it;
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
  }

  static void add_pair(std::vector<Pair>& out, GameObject* x, GameObject* y, bool trigger) {
    if (x->serial() > y->serial()) std::swap(x, y);
    out.push_back({x->serial(), y->serial(), trigger, x, y});
  }

  // An object's collider or body is going with it: pairs with it end unheard.
  void forget(std::uint64_t serial) {
    std::erase_if(touching, [&](const Pair& p) { return p.a == serial || p.b == serial; });
    std::erase_if(now, [&](const Pair& p) { return p.a == serial || p.b == serial; });
    std::erase_if(begun, [&](const Pair& p) { return p.a == serial || p.b == serial; });
    std::erase_if(ended, [&](const Pair& p) { return p.a == serial || p.b == serial; });
  }

  void deliver(const Pair& p, bool begin) {
    auto send = [&](GameObject* to, GameObject* other) {
      if (to->removal_requested()) return;
      Contact contact{other, other->tag()};
      each_component(*to, [&](Component& c) {
        if (to->removal_requested()) return;
        const char* what = p.trigger ? (begin ? ".on_trigger_enter" : ".on_trigger_exit")
                                     : (begin ? ".on_contact_begin" : ".on_contact_end");
        engine.guarded(c.type().name, what, [&] {
          if (p.trigger) begin ? c.on_trigger_enter(contact) : c.on_trigger_exit(contact);
          else begin ? c.on_contact_begin(contact) : c.on_contact_end(contact);
        });
      });
    };
    send(p.oa, p.ob);
    send(p.ob, p.oa);
  }

  void dispatch_events() {
    touching_now();
    ended.clear();
    begun.clear();
    std::set_difference(touching.begin(), touching.end(), now.begin(), now.end(), std::back_inserter(ended));
    std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(), std::back_inserter(begun));
    std::swap(touching, now);
    // Handlers may remove objects (forget drops their pairs from these lists as they go).
    for (std::size_t i = 0; i < ended.size(); ++i) deliver(ended[i], false);
    for (std::size_t i = 0; i < begun.size(); ++i) deliver(begun[i], true);
  }

  void step() {
    sync_membership();
    sync_transforms();
    sync_joints();
    world->stepSimulation(kStep, 0, kStep);
    write_back();
    read_joints();
    ++steps;
    dispatch_events();
  }

  Engine& engine;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<ColliderRecord> colliders;  // registration order = creation order
  std::vector<Collider*> all_colliders;   // the same, for lookups from outside
  std::vector<BodyRecord> bodies;
  Actors actors;
  std::set<Key> dirty;
  std::uint64_t membership_version = 0;
  bool membership_stale = true;  // colliders or bodies came or went since the last look
  std::vector<Pair> touching, now, begun, ended;
  std::vector<Injected> injected;
  std::vector<Joint> joints;  // registration order
  double accumulated = 0;
  std::uint64_t steps = 0;
  int stats_awake = 0;
  bool warned_overrun = false;
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::advance(float dt) {
  Impl& w = *impl_;
  w.accumulated += dt;
  int steps = 0;
  // A hair of slack so that frames of exactly one step never round down to none.
  while (w.accumulated >= kStep - 1e-6) {
    if (steps == kMaxStepsPerFrame) {
      if (!w.warned_overrun)
        w.engine.log().write("physics: a frame of " + std::to_string(dt) + " s is longer than " +
                             std::to_string(kMaxStepsPerFrame) + " steps; the rest of it is dropped");
      w.warned_overrun = true;
      w.accumulated = 0;
      break;
    }
    w.step();
    w.accumulated -= kStep;
    ++steps;
  }
}

void PhysicsWorld::reset() {
  Impl& w = *impl_;
  w.drop_world();
  w.make_world();
  w.touching.clear();
  w.now.clear();
  w.injected.clear();
  w.dirty.clear();
  w.accumulated = 0;
  w.membership_stale = true;
  for (auto& r : w.colliders) r.key = Impl::kNone;
  for (auto& r : w.bodies) r.shown = false;
}

void PhysicsWorld::inject_touch(GameObject& target, GameObject& toucher) {
  auto* c = target.get<Collider>();
  impl_->injected.push_back(
      {target.weak_from_this(), toucher.weak_from_this(), c && c->trigger, target.serial(), toucher.serial()});
}

void PhysicsWorld::end_touch(GameObject& target, GameObject& toucher) {
  std::erase_if(impl_->injected, [&](const Impl::Injected& i) {
    return i.target.lock().get() == &target && i.toucher.lock().get() == &toucher;
  });
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  return {static_cast<int>(impl_->actors.size()), impl_->stats_awake, static_cast<int>(impl_->touching.size()),
          impl_->steps};
}

void PhysicsWorld::add(Collider& c) {
  impl_->membership_stale = true;
  impl_->colliders.push_back({&c});
  impl_->all_colliders.push_back(&c);
}

const std::vector<Collider*>& PhysicsWorld::colliders() const { return impl_->all_colliders; }

void PhysicsWorld::remove(Collider& c) {
  impl_->membership_stale = true;
  impl_->forget(c.object().serial());
  std::erase(impl_->all_colliders, &c);
  auto& list = impl_->colliders;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->collider == &c) {
      if (it->key != Impl::kNone) impl_->dirty.insert(it->key);
      list.erase(it);
      return;
    }
}

void PhysicsWorld::add(RigidBody& b) {
  impl_->membership_stale = true;
  impl_->bodies.push_back({&b});
}

void PhysicsWorld::remove(RigidBody& b) {
  impl_->membership_stale = true;
  impl_->forget(b.object().serial());
  auto& list = impl_->bodies;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->rb == &b) {
      impl_->dirty.insert({b.object().serial(), Impl::Kind::body});
      list.erase(it);
      return;
    }
}

void PhysicsWorld::add(HingeJoint& j) {
  impl_->joints.emplace_back();
  impl_->joints.back().joint = &j;
}

void PhysicsWorld::remove(HingeJoint& j) {
  auto& list = impl_->joints;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->joint == &j) {
      impl_->drop_constraint(*it);
      list.erase(it);
      return;
    }
}

}  // namespace pm
