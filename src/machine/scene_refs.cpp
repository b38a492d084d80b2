/*
 * Walks a component's field table and names the scene-set references that have no target.
 */
#include "machine/scene_refs.h"

#include "platform/registry.h"

namespace pm::machine {

// Returns "" when nothing is missing; with `title` and `image` unset it returns "references not
// set: title, image".
std::string unset_scene_references(const Component& component) {
  std::string unset;
  for (const FieldInfo& f : component.type().fields) {
    if (!f.authored || !f.reference || !f.target || f.target(&component, -1)) continue;
    unset += (unset.empty() ? "" : ", ") + f.name;
  }
  return unset.empty() ? "" : "references not set: " + unset;
}

}  // namespace pm::machine
