/*
 * Finds component types, and their fields and operations, by exact name in linear scans; the first
 * match wins and an unknown name gives nullptr.
 */
#include "engine/registry.h"

namespace pm {

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

const TypeInfo* Registry::find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

}  // namespace pm
