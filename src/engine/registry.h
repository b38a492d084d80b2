// The type registry: every component type registers its name, the fields a
// scene file may set, the state the driver may read, its process-wide values
// and its public operations by name. Scene files spawn components through it,
// bindings and delayed calls find operations through it, and `boot` resets
// every process-wide value through it.
//
//   struct dosimo : Component {
//     static constexpr const char* kTypeName = "dosimo";
//     static void describe(TypeBuilder<dosimo>& t) {
//       t.state("gomi", &dosimo::gomi).op("save", &dosimo::save);
//     }
//   };
//   registry.add<dosimo>();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/field_values.h"
#include "engine/process_state.h"

namespace pm {

struct FieldInfo {
  std::string name;
  bool authored = false;      // a scene file may set it
  bool process_wide = false;  // a value of the launch (ProcessState), not of one component
  bool repeatable = false;    // each scene line adds one more (bindings)
  bool reference = false;     // names an object (the driver's TYPE.FIELD)
  bool text = false;          // one string (a name of a clip, a picture, a scene...)
  // Sets the field from a scene line's arguments; returns an error or "".
  std::function<std::string(Component&, std::span<const std::string>, BuildContext&)> set;
  // The value as text; index -1 is the whole field. nullopt: index out of range.
  std::function<std::optional<std::string>(const Component*, int index)> get;
  // For references: the object referred to (nullptr for none).
  std::function<GameObject*(const Component*, int index)> target;
  // Process-wide fields: the value as the engine's block holds it.
  std::function<std::optional<std::string>(const ProcessState&, int index)> get_global;
};

struct OpInfo {
  std::string name;
  std::function<void(Component&)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  const void* tag = nullptr;  // &kTypeTag<the C++ type create makes>
  // Whether the type has frame steps of its own: the engine calls neither
  // start nor update on types that keep Component's empty ones.
  bool starts = true;
  bool updates = true;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  const FieldInfo* field(std::string_view name) const;
  const OpInfo* op(std::string_view name) const;
};

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A field the scene file sets (references, sounds, tunables). The driver can read it.
  template <class T>
  TypeBuilder& field(std::string name, T C::*member) {
    return member_field(std::move(name), member, true);
  }
  // State the component keeps for itself; the driver can read it, a scene cannot set it.
  template <class T>
  TypeBuilder& state(std::string name, T C::*member) {
    return member_field(std::move(name), member, false);
  }
  // A process-wide value: `member` of the block `S` each engine holds in its
  // ProcessState (its initialiser is the value a launch starts with).
  template <class S, class T>
  TypeBuilder& global(std::string name, T S::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.process_wide = true;
    f.get_global = [member](const ProcessState& state, int index) -> std::optional<std::string> {
      if (const S* block = state.find<S>()) return format_field(block->*member, index);
      return format_field(S{}.*member, index);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // A public operation without arguments, callable by name.
  TypeBuilder& op(std::string name, void (C::*fn)()) {
    info_.ops.push_back({std::move(name), [fn](Component& c) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }

 private:
  template <class T>
  TypeBuilder& member_field(std::string name, T C::*member, bool authored) {
    FieldInfo f;
    f.name = std::move(name);
    f.authored = authored;
    f.repeatable = FieldTraits<T>::repeatable;
    f.reference = FieldTraits<T>::reference;
    f.text = std::is_same_v<T, std::string>;
    f.set = [member](Component& c, std::span<const std::string> args, BuildContext& ctx) {
      return parse_field(args, static_cast<C&>(c).*member, ctx);
    };
    f.get = [member](const Component* c, int index) -> std::optional<std::string> {
      return format_field(static_cast<const C*>(c)->*member, index);
    };
    if constexpr (FieldTraits<T>::reference)
      f.target = [member](const Component* c, int index) { return field_target(static_cast<const C*>(c)->*member, index); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  TypeInfo& info_;
};

class Registry {
 public:
  template <class C>
  void add() {
    auto info = std::make_unique<TypeInfo>();
    info->name = C::kTypeName;
    info->create = [] { return std::unique_ptr<Component>(new C()); };
    info->tag = &kTypeTag<C>;
    info->starts = !std::is_same_v<decltype(&C::start), void (Component::*)()>;
    info->updates = !std::is_same_v<decltype(&C::update), void (Component::*)(float)>;
    TypeBuilder<C> builder(*info);
    C::describe(builder);
    types_.push_back(std::move(info));
  }

  const TypeInfo* find(std::string_view name) const;
  const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
};

}  // namespace pm
