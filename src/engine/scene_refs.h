// Components that need every object their scene names for them. A
// reference the scene leaves out refuses the scene when it is built, naming the
// field, instead of failing at the first press or contact. Only authored
// fields count: references a component fills in itself at start (a rigid body,
// a layout rectangle) are not the scene's to set.
#pragma once

#include <string>

namespace pm {
class Component;
}

namespace pm {

// "" when every authored reference field of `component` is set; otherwise the
// text that names the unset ones, e.g. "references not set: sen, hako".
std::string unset_scene_references(const Component& component);

}  // namespace pm
