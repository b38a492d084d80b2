// The ad components exist once per launch. The first of a type to start
// becomes the live instance (held in the engine's ProcessState) and survives
// every scene load; a copy that comes with a scene loaded later removes its
// own object when it starts, before it touches the ad network, so the live
// one's ads, flags and delays stay.
#pragma once

#include "engine/engine.h"
#include "engine/ref.h"

namespace pm::services {

// True when `self` is now its type's live instance (its object kept across
// loads); false when another lives, in which case `self`'s object is going.
template <class T>
struct LiveInstance {
  Ref<T> live;
};

template <class T>
bool claim_live_instance(T& self) {
  Ref<T>& instance = self.engine().process_state().template get<LiveInstance<T>>().live;
  if (T* live = instance.get(); live && live != &self) {
    self.engine().remove(self.object());
    return false;
  }
  instance = &self;
  self.object().keep_across_loads();
  return true;
}

}  // namespace pm::services
