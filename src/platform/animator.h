// An authored animation: bool and trigger parameters, a graph of states and
// the transitions between them. A state keys the local position and rotation
// of objects beneath the animator's object over time, and fires events that
// call operations by name. The graph is written in the scene file (see
// docs/scenes.md for its lines).
//
// Public API that game code relies on (the rest is the implementer's):
//   set_bool / set_trigger / reset_trigger  — an unknown name is logged once, never thrown
//   parameter(name) -> optional<bool>       — a trigger reads true while set
//   state() -> the current state's name
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/registry.h"

namespace pm {

struct Animator : Component {
  static constexpr const char* kTypeName = "Animator";
  static void describe(TypeBuilder<Animator>& t);

  void set_bool(std::string_view name, bool value);
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  std::optional<bool> parameter(std::string_view name) const;
  const std::string& state() const;
};

void register_animation_types(Registry& registry);

}  // namespace pm
