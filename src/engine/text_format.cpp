/*
 * Turns numbers into text and back with the standard character conversions, which ignore the
 * locale, so the decimal separator stays a dot.
 */
#include "engine/text_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace pm {

std::string format_number(float value) {
  if (value == 0.0f) return "0";  // also turns -0 into "0"
  // Without an exponent the largest float takes 39 digits and the smallest 47 characters, so 64
  // are enough.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  return std::string(buffer, end);
}

std::string format_number(double value) {
  const auto narrow = static_cast<float>(value);
  // A float 0.1 widened to double thus gives "0.1", not "0.10000000149011612". NaN equals nothing,
  // itself included, so it needs its own test.
  if (static_cast<double>(narrow) == value || std::isnan(value)) return format_number(narrow);
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return value > 0 ? "inf" : "-inf";
  return std::string(buffer, end);
}

std::optional<float> parse_float(std::string_view text) {
  if (text.empty()) return std::nullopt;
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Parsing stops at the first character that does not fit, so "12px" converts but leaves `end`
  // short of the text's end.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int32_t> parse_int(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string format_triple(float x, float y, float z) {
  return format_number(x) + "," + format_number(y) + "," + format_number(z);
}

}  // namespace pm
