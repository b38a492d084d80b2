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

void Registry::reset_process_state() const {
  for (const auto& t : types_) {
    for (const auto& f : t->fields)
      if (f.reset) f.reset();
    for (const auto& v : t->process_values) v.reset();
  }
}

Registry::ProcessState Registry::save_process_state() const {
  ProcessState state;
  for (const auto& t : types_) {
    for (const auto& f : t->fields)
      if (f.keep) state.values_.push_back(f.keep());
    for (const auto& v : t->process_values) state.values_.push_back(v.keep());
  }
  return state;
}

}  // namespace pm
