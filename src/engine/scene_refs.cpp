/*
 * Walks a component's field table, reads each authored reference as text and gathers the names of
 * the unset ones into one message.
 */
#include "engine/scene_refs.h"

#include "engine/registry.h"

namespace pm {

namespace {
// An array of references is set only when every element is.
bool all_set(const std::string& names) {
  if (names.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = names.find(',', start);
    if (names.compare(start, comma == std::string::npos ? std::string::npos : comma - start, "<none>") == 0)
      return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}
}  // namespace

std::string unset_scene_references(const Component& component) {
  std::string unset;
  for (const FieldInfo& f : component.type().fields) {
    if (!f.authored || !f.reference || !f.get) continue;
    if (all_set(f.get(&component, -1).value_or(""))) continue;
    unset += (unset.empty() ? "" : ", ") + f.name;
  }
  return unset.empty() ? "" : "references not set: " + unset;
}

}  // namespace pm
