// Objects of a scene: a name, a tag, an active flag, a place in the hierarchy,
// a transform and the components that give it behaviour. The engine owns every
// object; code holds raw pointers for the length of a call and Ref<> beyond it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace pm {

class Engine;

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(Engine& engine, std::string name, std::uint64_t serial);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  // Creation order; the engine runs components in this order.
  std::uint64_t serial() const { return serial_; }

  bool active_self() const { return active_; }
  void set_active(bool active) {
    if (active != active_) note_structure_change();
    active_ = active;
  }
  // Shown: this object and all its parents are active.
  bool shown() const;
  bool hears_contacts() const { return hears_contacts_; }

  // --- hierarchy
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // A null parent makes this a top-level object. With keep_world the object
  // stays where it is in the world; otherwise its local transform is kept.
  void set_parent(GameObject* parent, bool keep_world);
  // "Parent/Child" names from the top-level object down.
  std::string path() const;

  // --- transform (local values are relative to the parent)
  const Vec3& local_position() const { return local_position_; }
  void set_local_position(const Vec3& p) { local_position_ = p; }
  // Euler angles in degrees, as set (see math.h for the convention); after a
  // rotation was set as a quaternion (physics does, every step), worked out
  // when first read.
  const Vec3& local_angles() const {
    if (angles_stale_) {
      local_angles_ = local_rotation_.to_euler();
      angles_stale_ = false;
    }
    return local_angles_;
  }
  void set_local_angles(const Vec3& degrees);
  const Quat& local_rotation() const { return local_rotation_; }
  void set_local_rotation(const Quat& q);
  const Vec3& local_scale() const { return local_scale_; }
  void set_local_scale(const Vec3& s) { local_scale_ = s; }

  Vec3 position() const;  // world
  void set_position(const Vec3& world);
  Quat rotation() const;  // world
  void set_rotation(const Quat& world);
  Vec3 scale() const;     // world, per axis
  // Moves by a world-space offset.
  void translate(const Vec3& world_offset) { set_position(position() + world_offset); }
  // A point given in this object's local space, in world space.
  Vec3 to_world(const Vec3& local) const;

  // --- components
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* get() const {
    if constexpr (std::is_final_v<T>) {
      // Nothing derives from T: its tag names it exactly (physics asks every step).
      for (auto& c : components_)
        if (c->tag_ == &kTypeTag<T>) return static_cast<T*>(c.get());
      for (auto& c : components_)
        if (!c->tag_)
          if (auto* t = dynamic_cast<T*>(c.get())) return t;
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // The first component of the registered `type`, or nullptr.
  Component* component_of(const TypeInfo& type) const;
  Component* add_component(std::unique_ptr<Component> c, const TypeInfo& type);

  // Counts, across every engine, the changes to which objects are shown,
  // parented, going, or hold which components: whoever caches what follows
  // from those (physics, which colliders make which body) looks again only
  // when it moved.
  static std::uint64_t structure_version() { return structure_version_.load(std::memory_order_relaxed); }
  static void note_structure_change() { structure_version_.fetch_add(1, std::memory_order_relaxed); }

  // --- life
  bool removal_requested() const { return removal_requested_; }
  bool keeps_across_loads() const { return keep_across_loads_; }
  void keep_across_loads() { keep_across_loads_ = true; }

 private:
  friend class Engine;
  void detach_from_parent();
  void request_removal() {
    removal_requested_ = true;
    note_structure_change();
  }
  static inline std::atomic<std::uint64_t> structure_version_{0};

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::uint64_t serial_;
  bool active_ = true;
  bool removal_requested_ = false;
  bool keep_across_loads_ = false;
  // Frame steps: components not started yet, and whether any has an update.
  std::uint32_t unstarted_ = 0;
  bool updates_ = false;
  bool hears_contacts_ = false;  // a component of it hears contacts (never cleared)
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 local_position_;
  mutable Vec3 local_angles_;
  mutable bool angles_stale_ = false;
  Quat local_rotation_;
  Vec3 local_scale_{1, 1, 1};
  std::vector<std::unique_ptr<Component>> components_;
};

// Runs fn on the components the object has now; any added meanwhile (an
// event handler may add some) wait for the next pass.
template <class F>
void each_component(GameObject& o, F&& fn) {
  std::size_t count = o.components().size();
  for (std::size_t i = 0; i < count && i < o.components().size(); ++i) fn(*o.components()[i]);
}

}  // namespace pm
