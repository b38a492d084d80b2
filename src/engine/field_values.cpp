/*
 * Turns the words of a scene line into typed field values, and field values back into text. The
 * parse_field overloads share one contract: an empty string means success, anything else is the
 * error to show, so each helper's result can be passed straight up. Compound kinds such as
 * vectors, point lists and time spans are built on the plain number parsers, while references and
 * bindings are looked up through the BuildContext.
 */
#include "engine/field_values.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/text_format.h"

namespace pm {

namespace {
std::string want(Args args, std::size_t n) {
  if (args.size() == n) return "";
  return "expects " + std::to_string(n) + (n == 1 ? " value" : " values") + ", got " + std::to_string(args.size());
}

std::string number(const std::string& text, float& out) {
  auto v = parse_float(text);
  // Infinities and NaN are refused too, so a field read through here only takes finite numbers.
  if (!v || !std::isfinite(*v)) return "'" + text + "' is not a number";
  out = *v;
  return "";
}
}  // namespace

void Binding::operator()() const {
  Component* c = target.get();
  // A Binding that no scene line has filled in has a null op, and calling it does nothing.
  if (!c || !op) return;
  c->engine().guarded(text, [&] { op->call(*c); });
}

std::string parse_field(Args args, int& out, BuildContext&) {
  if (auto e = want(args, 1); !e.empty()) return e;
  auto v = parse_int(args[0]);
  if (!v) return "'" + args[0] + "' is not a whole number";
  out = *v;
  return "";
}

std::string parse_field(Args args, float& out, BuildContext&) {
  if (auto e = want(args, 1); !e.empty()) return e;
  return number(args[0], out);
}

std::string parse_field(Args args, bool& out, BuildContext&) {
  if (auto e = want(args, 1); !e.empty()) return e;
  // Only these exact lowercase words count: "True" or "1" is an error and leaves out as it was.
  if (args[0] == "true") out = true;
  else if (args[0] == "false") out = false;
  else return "'" + args[0] + "' is neither true nor false";
  return "";
}

std::string parse_field(Args args, std::string& out, BuildContext&) {
  if (auto e = want(args, 1); !e.empty()) return e + " (quote texts with blanks)";
  out = args[0];
  return "";
}

std::string parse_field(Args args, Vec2& out, BuildContext&) {
  if (auto e = want(args, 2); !e.empty()) return e;
  if (auto e = number(args[0], out.x); !e.empty()) return e;
  return number(args[1], out.y);
}

std::string parse_field(Args args, Vec3& out, BuildContext&) {
  if (auto e = want(args, 3); !e.empty()) return e;
  if (auto e = number(args[0], out.x); !e.empty()) return e;
  if (auto e = number(args[1], out.y); !e.empty()) return e;
  return number(args[2], out.z);
}

std::string parse_field(Args args, Color& out, BuildContext&) {
  // "#rrggbb" or "#rrggbbaa"
  if (args.size() == 1 && !args[0].empty() && args[0][0] == '#' && (args[0].size() == 7 || args[0].size() == 9)) {
    unsigned v[4] = {0, 0, 0, 255};
    // The pairs start at characters 1, 3, 5 and, with nine characters, 7. The size test above
    // keeps i below 4, and with seven characters v[3] stays 255, which is opaque.
    for (std::size_t i = 0; i * 2 + 1 < args[0].size(); ++i) {
      auto byte = args[0].substr(1 + i * 2, 2);
      char* end = nullptr;
      v[i] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
      // strtoul stops at the first character that is no hex digit, so for "1g" end is one short
      // and the colour is refused.
      if (end != byte.c_str() + 2) return "'" + args[0] + "' is not a #rrggbb colour";
    }
    // "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha 1.
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return "";
  }
  return "expects a colour as #rrggbb or #rrggbbaa";
}

std::string parse_field(Args args, Ref<GameObject>& out, BuildContext& ctx) {
  if (auto e = want(args, 1); !e.empty()) return e;
  if (args[0] == "<none>") {
    out.reset();
    return "";
  }
  std::string error;
  // A failed lookup has to fill in error, because an empty string returned from here would read as
  // success.
  GameObject* o = ctx.find_object(args[0], error);
  if (!o) return error;
  out.reset(o);
  return "";
}

std::string parse_field(Args args, std::vector<Binding>& out, BuildContext& ctx) {
  if (auto e = want(args, 1); !e.empty()) return e;
  Binding b;
  std::string error;
  if (!ctx.find_binding(args[0], b, error)) return error;
  // Appends where the other list parsers replace, so several lines for one field add up
  // (FieldTraits calls it repeatable).
  out.push_back(std::move(b));
  return "";
}

std::string format_value(int v) { return std::to_string(v); }
std::string format_value(float v) { return format_number(v); }
std::string format_value(double v) { return format_number(v); }
std::string format_value(bool v) { return v ? "true" : "false"; }
std::string format_value(const std::string& v) { return v; }
std::string format_value(const Vec2& v) { return format_number(v.x) + "," + format_number(v.y); }
std::string parse_field(Args args, std::vector<Vec3>& out, BuildContext& ctx) {
  if (args.size() % 3 != 0) return "expects three numbers per point, got " + std::to_string(args.size());
  // Replaces what the list held. Six numbers make two points, the second from args 3 to 5; no
  // numbers at all make an empty list.
  out.assign(args.size() / 3, Vec3{});
  for (std::size_t i = 0; i < out.size(); ++i)
    if (std::string e = parse_field(args.subspan(i * 3, 3), out[i], ctx); !e.empty())
      return "point " + std::to_string(i) + ": " + e;
  return "";
}

std::string format_value(const Vec3& v) { return format_triple(v.x, v.y, v.z); }
// Written as four numbers, not in the # form that parse_field reads.
std::string format_value(const Color& v) {
  return format_number(v.r) + "," + format_number(v.g) + "," + format_number(v.b) + "," + format_number(v.a);
}
std::string format_value(const Binding& v) { return v.text; }

std::string format_value(const DateTime& v) { return v.text(); }

std::string format_value(const TimeSpan& v) {
  auto two = [](long n) {
    std::string out = std::to_string(n);
    return n < 10 ? out.insert(0, 1, '0') : out;
  };
  // The sign is written once in front, and the parts below are made positive so that none repeats
  // it.
  std::string out = v.micros < 0 ? "-" : "";
  out.append(std::to_string(std::llabs(v.days()))).append(".").append(two(std::abs(v.hours())));
  return out.append(":").append(two(std::abs(v.minutes()))).append(":").append(two(std::abs(v.seconds())));
}

std::string parse_field(Args args, DateTime& out, BuildContext&) {
  std::string joined;
  // A date and time written without quotes arrive as two words; they are joined again with one
  // blank.
  for (const std::string& a : args) joined += (joined.empty() ? "" : " ") + a;
  auto parsed = parse_date_time(joined);
  if (!parsed) return "'" + joined + "' is not a date-time";
  out = *parsed;
  return "";
}

std::string parse_field(Args args, TimeSpan& out, BuildContext& ctx) {
  float seconds = 0;
  if (std::string e = parse_field(args, seconds, ctx); !e.empty()) return e;
  // Widened to double before scaling, then rounded to the nearest microsecond: 0.25 becomes
  // 250000.
  out.micros = static_cast<std::int64_t>(std::llround(double(seconds) * 1e6));
  return "";
}

}  // namespace pm
