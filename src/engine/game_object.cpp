/*
 * Keeps an object's links to parent and children, its transform and its components. Only local
 * transform values are stored: world values are worked out through the parents at each call, and
 * the world setters convert back to local ones. Changes to parents or components also move the
 * shared structure version, which tells caches elsewhere to look again.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/ref.h"
#include "engine/registry.h"

namespace pm {

GameObject* owner_object(GameObject* object) { return object; }
GameObject* owner_object(Component* component) { return &component->object(); }
// Gives an empty weak_ptr unless a shared_ptr owns the object; the pointer itself must not be
// null.
std::weak_ptr<GameObject> weak_object(GameObject* object) { return object->weak_from_this(); }

GameObject::GameObject(Engine& engine, std::string name, std::uint64_t serial)
    : engine_(&engine), name_(std::move(name)), serial_(serial) {}

GameObject::~GameObject() = default;

bool GameObject::shown() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::detach_from_parent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // children_ holds plain pointers, so this only unlinks. The structure version is left to the
  // caller to move.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_) return;
  // Starting at the new parent itself also refuses an object as its own parent. In a cycle, walks
  // up the parents such as shown() would never end.
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // never make a cycle
  // Read before relinking, since all three are worked out through the old parent.
  Vec3 world_pos = position();
  Quat world_rot = rotation();
  Vec3 world_scale = scale();
  detach_from_parent();
  note_structure_change();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world) {
    set_position(world_pos);
    set_rotation(world_rot);
    Vec3 ps = parent_ ? parent_->scale() : Vec3{1, 1, 1};
    // World scale 3 under a parent of scale 2 gives local 1.5. An axis where the parent's scale is
    // 0 keeps the world value, avoiding a division by zero.
    local_scale_ = {ps.x != 0 ? world_scale.x / ps.x : world_scale.x, ps.y != 0 ? world_scale.y / ps.y : world_scale.y,
                    ps.z != 0 ? world_scale.z / ps.z : world_scale.z};
  }
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void GameObject::set_local_angles(const Vec3& degrees) {
  // Kept as given, because angles worked back from the quaternion could be a different triple for
  // the same rotation.
  local_angles_ = degrees;
  angles_stale_ = false;
  local_rotation_ = Quat::from_euler(degrees);
}

void GameObject::set_local_rotation(const Quat& q) {
  local_rotation_ = q;
  angles_stale_ = true;
}

Vec3 GameObject::to_world(const Vec3& local) const {
  // Scale, then rotate, then move: with scale 2, no rotation and position (5,0,0), the point
  // (1,0,0) becomes (7,0,0) in the parent's space.
  Vec3 scaled{local.x * local_scale_.x, local.y * local_scale_.y, local.z * local_scale_.z};
  Vec3 in_parent = local_position_ + local_rotation_.rotate(scaled);
  return parent_ ? parent_->to_world(in_parent) : in_parent;
}

Vec3 GameObject::position() const { return parent_ ? parent_->to_world(local_position_) : local_position_; }

void GameObject::set_position(const Vec3& world) {
  if (!parent_) {
    local_position_ = world;
    return;
  }
  // Invert the parent's transform: unrotate, then unscale.
  Vec3 rel = parent_->rotation().conjugate().rotate(world - parent_->position());
  Vec3 s = parent_->scale();
  local_position_ = {s.x != 0 ? rel.x / s.x : rel.x, s.y != 0 ? rel.y / s.y : rel.y, s.z != 0 ? rel.z / s.z : rel.z};
}

Quat GameObject::rotation() const { return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_; }

void GameObject::set_rotation(const Quat& world) {
  // The conjugate undoes a rotation only for a unit quaternion, so the parents' rotations must be
  // of unit length.
  set_local_rotation(parent_ ? parent_->rotation().conjugate() * world : world);
}

Vec3 GameObject::scale() const {
  if (!parent_) return local_scale_;
  Vec3 p = parent_->scale();
  return {p.x * local_scale_.x, p.y * local_scale_.y, p.z * local_scale_.z};
}

Component* GameObject::component_of(const TypeInfo& type) const {
  for (auto& c : components_)
    if (&c->type() == &type) return c.get();
  return nullptr;
}

Component* GameObject::add_component(std::unique_ptr<Component> c, const TypeInfo& type) {
  c->object_ = this;
  c->type_ = &type;
  // The tag is what get<T>() compares first for final types.
  c->tag_ = type.tag;
  note_structure_change();
  if (!c->started_) ++unstarted_;
  // These flags are only ever switched on here.
  updates_ = updates_ || type.updates;
  hears_contacts_ = hears_contacts_ || type.hears_contacts;
  components_.push_back(std::move(c));
  // Stays valid when components_ grows, as only the owning pointers move.
  return components_.back().get();
}

}  // namespace pm
