// The values that last as long as one launch of the app (the coin balance,
// the rig value, which ad component is live...). Each Engine owns one block
// of them, so two engines in one process share none, and a new launch
// (Engine::reset_process) starts every value again from its first one.
//
// A value is a plain struct whose member initialisers are the first values;
// it is made the first time an engine is asked for it.
#pragma once

#include <memory>
#include <unordered_map>

namespace pm {

class ProcessState {
 public:
  template <class T>
  T& get() {
    std::unique_ptr<Slot>& slot = slots_[&kTag<T>];
    if (!slot) slot = std::make_unique<Held<T>>();
    return static_cast<Held<T>&>(*slot).value;
  }
  // The block as it stands, without making it: nullptr when not yet asked for.
  template <class T>
  const T* find() const {
    auto it = slots_.find(&kTag<T>);
    return it == slots_.end() ? nullptr : &static_cast<const Held<T>&>(*it->second).value;
  }

  // A new launch: every value back to its first.
  void reset() { slots_.clear(); }

 private:
  struct Slot {
    virtual ~Slot() = default;
  };
  template <class T>
  struct Held final : Slot {
    T value{};
  };
  template <class T>
  static constexpr char kTag = 0;

  std::unordered_map<const void*, std::unique_ptr<Slot>> slots_;
};

}  // namespace pm
