// Ad and account events arrive from the engine's poll of the device, not
// through a component callback: wrapped this way, a fault in a handler is
// logged and counted like one in any other callback instead of escaping the
// frame.
#pragma once

#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/engine.h"

namespace pm::services {

template <class Fn>
auto guarded_handler(Component& owner, std::string what, Fn fn) {
  return [&owner, what = std::move(what), fn = std::move(fn)](auto&&... args) {
    owner.engine().guarded(what, [&] { fn(args...); });
  };
}

}  // namespace pm::services
