// How each kind of component field is read from a scene line and written as
// text for the driver: numbers, texts, flags, vectors, colours, references to
// objects and components, fixed and growing arrays of those, and bindings of
// operations. Values are written the way the driver prints them: floats like
// the coin text, triples as "x,y,z", a reference as its object's name or <none>.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/date_time.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace pm {

struct OpInfo;
struct Binding;

// What a scene under construction offers to field parsing.
class BuildContext {
 public:
  virtual ~BuildContext() = default;
  // An object of the scene being built, by unique name or "Top/Child" path.
  virtual GameObject* find_object(std::string_view name, std::string& error) = 0;
  // "TYPE.OP" (the scene's only component of TYPE) or "OBJECT/TYPE.OP".
  virtual bool find_binding(std::string_view text, Binding& out, std::string& error) = 0;
};

// An operation of a component, bound in a scene to a control or an event.
struct Binding {
  Ref<Component> target;
  const OpInfo* op = nullptr;
  std::string text;  // as written in the scene
  // Runs the operation when its component is still alive; errors are logged.
  void operator()() const;
};

using Args = std::span<const std::string>;

std::string parse_field(Args args, int& out, BuildContext&);
std::string parse_field(Args args, float& out, BuildContext&);
std::string parse_field(Args args, bool& out, BuildContext&);
std::string parse_field(Args args, std::string& out, BuildContext&);
std::string parse_field(Args args, Vec2& out, BuildContext&);
std::string parse_field(Args args, Vec3& out, BuildContext&);
std::string parse_field(Args args, Color& out, BuildContext&);
std::string parse_field(Args args, Ref<GameObject>& out, BuildContext& ctx);
std::string parse_field(Args args, std::vector<Binding>& out, BuildContext& ctx);  // appends one
std::string parse_field(Args args, DateTime& out, BuildContext&);  // one date-time text
std::string parse_field(Args args, TimeSpan& out, BuildContext&);  // seconds

std::string format_value(int v);
std::string format_value(float v);
std::string format_value(double v);
std::string format_value(bool v);
std::string format_value(const std::string& v);
std::string format_value(const Vec2& v);
std::string format_value(const Vec3& v);
std::string format_value(const Color& v);
std::string format_value(const Binding& v);
std::string format_value(const DateTime& v);  // "YYYY-MM-DD HH:MM:SS"
std::string format_value(const TimeSpan& v);  // "D.HH:MM:SS", fractions dropped
template <class T>
std::string format_value(const Ref<T>& r) {
  GameObject* o = r.object();
  return o ? o->name() : "<none>";
}

// A reference to a component of type T: the scene names the object, and the
// object must carry a T.
template <class T>
  requires std::is_base_of_v<Component, T>
std::string parse_field(Args args, Ref<T>& out, BuildContext& ctx) {
  Ref<GameObject> object;
  if (std::string e = parse_field(args, object, ctx); !e.empty()) return e;
  if (!object) {
    out.reset();
    return "";
  }
  T* c = object->get<T>();
  if (!c) return "object '" + object->name() + "' has no component of the referenced type";
  out.reset(c);
  return "";
}

// Enumerations: a type opts in with `std::span<const std::string_view> enum_names(E)`
// (found by argument-dependent lookup), names in value order from 0.
template <class E>
  requires std::is_enum_v<E>
std::string format_value(E v) {
  auto names = enum_names(E{});
  auto i = static_cast<std::size_t>(v);
  return i < names.size() ? std::string(names[i]) : std::to_string(static_cast<int>(v));
}
template <class E>
  requires std::is_enum_v<E>
std::string parse_field(Args args, E& out, BuildContext&) {
  if (args.size() != 1) return "expects one name";
  auto names = enum_names(E{});
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == args[0]) {
      out = static_cast<E>(i);
      return "";
    }
  return "'" + args[0] + "' is not one of its names";
}

template <class T>
struct FieldTraits {
  static constexpr bool reference = false;
  static constexpr bool repeatable = false;
};
template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr bool reference = true;
  static constexpr bool repeatable = false;
};
template <class T, std::size_t N>
struct FieldTraits<std::array<T, N>> {
  static constexpr bool reference = FieldTraits<T>::reference;
  static constexpr bool repeatable = false;
};
template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr bool reference = FieldTraits<T>::reference;
  static constexpr bool repeatable = false;
};
template <>
struct FieldTraits<std::vector<Binding>> {
  static constexpr bool reference = false;
  static constexpr bool repeatable = true;
};

// Arrays take one token per element.
template <class T, std::size_t N>
std::string parse_field(Args args, std::array<T, N>& out, BuildContext& ctx) {
  if (args.size() != N) return "expects " + std::to_string(N) + " values, got " + std::to_string(args.size());
  for (std::size_t i = 0; i < N; ++i)
    if (std::string e = parse_field(args.subspan(i, 1), out[i], ctx); !e.empty())
      return "value " + std::to_string(i) + ": " + e;
  return "";
}
// A list of points takes three numbers per point.
std::string parse_field(Args args, std::vector<Vec3>& out, BuildContext& ctx);
template <class T>
std::string parse_field(Args args, std::vector<T>& out, BuildContext& ctx) {
  out.assign(args.size(), T{});
  for (std::size_t i = 0; i < args.size(); ++i)
    if (std::string e = parse_field(args.subspan(i, 1), out[i], ctx); !e.empty())
      return "value " + std::to_string(i) + ": " + e;
  return "";
}

template <class Seq>
std::optional<std::string> format_sequence(const Seq& seq, int index) {
  if (index >= 0) {
    if (static_cast<std::size_t>(index) >= seq.size()) return std::nullopt;
    return format_value(seq[static_cast<std::size_t>(index)]);
  }
  std::string out;
  for (std::size_t i = 0; i < seq.size(); ++i) {
    if (i) out += ",";
    out += format_value(seq[i]);
  }
  return out;
}

template <class T>
std::optional<std::string> format_field(const T& v, int index) {
  if (index >= 0) return std::nullopt;  // not an array
  return format_value(v);
}
template <class T, std::size_t N>
std::optional<std::string> format_field(const std::array<T, N>& v, int index) {
  return format_sequence(v, index);
}
template <class T>
std::optional<std::string> format_field(const std::vector<T>& v, int index) {
  return format_sequence(v, index);
}

template <class T>
GameObject* field_target(const Ref<T>& r, int index) {
  return index < 0 ? r.object() : nullptr;
}
template <class T, std::size_t N>
GameObject* field_target(const std::array<T, N>& v, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? field_target(v[static_cast<std::size_t>(index)], -1)
                                                           : nullptr;
}
template <class T>
GameObject* field_target(const std::vector<T>& v, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < v.size()
             ? field_target(v[static_cast<std::size_t>(index)], -1)
             : nullptr;
}

}  // namespace pm
