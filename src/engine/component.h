// The base of every behaviour. A component lives on one object and gets the
// engine's callbacks; see engine.h for the order in which they run.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pm {

class Engine;
class GameObject;
struct TypeInfo;

// One address per C++ component type, so that finding a component of a final
// type is a pointer comparison rather than a dynamic_cast.
template <class C>
inline constexpr char kTypeTag = 0;

// The other party of a contact or trigger event.
struct Contact {
  GameObject* other = nullptr;
  std::string other_tag;
};

// A scene that has been built but not yet put in place of the current one.
struct BuiltScene {
  std::string_view name;
  // The first object of the new scene with this name, in file order, or nullptr.
  std::function<GameObject*(std::string_view)> find;
};

class Component {
 public:
  virtual ~Component() = default;

  GameObject& object() const { return *object_; }
  Engine& engine() const;
  const TypeInfo& type() const { return *type_; }
  bool started() const { return started_; }

  // Once its scene is built, before the scene replaces the current one: an
  // error text refuses the whole scene (the current one stays).
  virtual std::string check_scene(const BuiltScene&) const { return ""; }
  // When the scene is built (every component, before any start).
  virtual void awake() {}
  // Before the component's first frame step (only while its object is shown).
  virtual void start() {}
  // Every frame while the object is shown, with the frame time in seconds.
  virtual void update(float dt) { (void)dt; }
  virtual void on_contact_begin(const Contact&) {}
  virtual void on_contact_end(const Contact&) {}
  virtual void on_trigger_enter(const Contact&) {}
  virtual void on_trigger_exit(const Contact&) {}
  // The app goes to the background / comes back.
  virtual void on_pause() {}
  virtual void on_resume() {}

  // Calls this component's registered operation `op` after `seconds` of frame time.
  void invoke(std::string_view op, float seconds);

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  const void* tag_ = nullptr;  // the type's kTypeTag, when the registry made it
  bool started_ = false;
};

}  // namespace pm
