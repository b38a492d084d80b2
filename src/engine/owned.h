// Callbacks that arrive after the step that asked for them (an ad's event, an
// account's or a ranking's reply, a click on another object's control) belong
// to the component that attached them: wrapped by owned(), one runs only while
// that component's object is alive and not going, like a delayed call, and a
// fault in it is logged and counted like one in any other component step
// instead of escaping the frame. Capturing `this` inside is then safe.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace pm {

// The object is gone, or asked to go at the end of this frame.
inline bool gone_or_going(const std::weak_ptr<GameObject>& object) {
  auto o = object.lock();
  return !o || o->removal_requested();
}

// `fn` bound to `owner` and guarded under `what` ("INTER.HandleAdClosed").
template <class Fn>
auto owned(Component& owner, std::string what, Fn fn) {
  return [engine = &owner.engine(), alive = owner.object().weak_from_this(), what = std::move(what),
          fn = std::move(fn)](auto&&... args) {
    if (gone_or_going(alive)) return;
    engine->guarded(what, [&] { fn(args...); });
  };
}

}  // namespace pm
