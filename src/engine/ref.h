// Ref<T>: a reference to an object or a component that knows when its target
// is gone. Objects are removed at the end of a frame; after that every Ref to
// them (or to their components) reads as empty instead of dangling.
#pragma once

#include <memory>
#include <stdexcept>

namespace pm {

class GameObject;
class Component;

// Thrown when code goes through an empty Ref. The engine catches it around
// every component callback and logs it, so one bad reference never stops a frame.
class MissingReference : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

GameObject* owner_object(GameObject* object);
GameObject* owner_object(Component* component);
std::weak_ptr<GameObject> weak_object(GameObject* object);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }

  void reset(T* target = nullptr) {
    ptr_ = target;
    owner_ = target ? weak_object(owner_object(target)) : std::weak_ptr<GameObject>();
  }
  T* get() const { return ptr_ && !owner_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* p = get();
    if (!p) throw MissingReference("reference to a removed or unset object");
    return *p;
  }
  explicit operator bool() const { return get() != nullptr; }
  // The object the target lives on (the target itself for objects), or nullptr.
  GameObject* object() const { return get() ? owner_object(ptr_) : nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<GameObject> owner_;
};

}  // namespace pm
