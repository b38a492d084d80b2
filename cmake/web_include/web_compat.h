// What Emscripten's libc++ 13 (Debian's emscripten 3.1.6) lacks of C++20 and
// the game uses, filled in from the compiler's builtins and the C library.
// Included before every source file of the browser build only.
#pragma once
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

namespace purumochi_compat {
inline float read(const char* text, float) { return strtof(text, nullptr); }
inline double read(const char* text, double) { return strtod(text, nullptr); }

// The shortest digits that read back as `value`, written without an
// exponent: what to_chars(value, fixed) gives. C's %.*e rounds correctly, so
// the first precision that round-trips has the closest shortest digits.
template <class T>
to_chars_result shortest_fixed(char* first, char* last, T value) {
  if (!(value == value) || value - value != 0) return {last, errc::value_too_large};
  constexpr int kMaxDigits = sizeof(T) == 4 ? 9 : 17;
  char sci[40];
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    if (read(sci, value) == value) break;
  }
  // sci is "[-]D[.DDD]e[+-]XX": digits and a decimal exponent.
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  char mantissa[24];
  int n = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') mantissa[n++] = *p;
  const int exponent = atoi(p + 1);
  while (n > 1 && mantissa[n - 1] == '0') --n;  // 1.500e+00 is 1.5
  char* o = first;
  auto put = [&](char c) {
    if (o == last) return false;
    *o++ = c;
    return true;
  };
  bool fits = !negative || put('-');
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    fits = fits && put('0') && put('.');
    for (int i = 0; fits && i < -point; ++i) fits = put('0');
    for (int i = 0; fits && i < n; ++i) fits = put(mantissa[i]);
  } else {
    for (int i = 0; fits && i < point; ++i) fits = put(i < n ? mantissa[i] : '0');
    if (fits && n > point) {
      fits = put('.');
      for (int i = point; fits && i < n; ++i) fits = put(mantissa[i]);
    }
  }
  if (!fits) return {last, errc::value_too_large};
  return {o, errc()};
}

// Reads a decimal number as from_chars does: no leading space or '+', no
// hexadecimal; an exponent only in the general format; "inf", "infinity" and
// "nan" in any case.
template <class T>
from_chars_result decimal(const char* first, const char* last, T& value, chars_format fmt) {
  if (fmt != chars_format::general && fmt != chars_format::fixed) return {first, errc::invalid_argument};
  const char* p = first;
  if (p != last && *p == '-') ++p;
  auto word = [&](const char* w) {
    const size_t len = strlen(w);
    if (static_cast<size_t>(last - p) < len) return false;
    for (size_t i = 0; i < len; ++i)
      if ((p[i] | 0x20) != w[i]) return false;
    p += len;
    return true;
  };
  auto digit = [&](const char* q) { return q != last && *q >= '0' && *q <= '9'; };
  const bool spelled_inf = word("infinity") || word("inf");
  if (!spelled_inf && !word("nan")) {
    const char* start = p;
    while (digit(p)) ++p;
    bool any = p != start;
    if (p != last && *p == '.') {
      ++p;
      const char* fraction = p;
      while (digit(p)) ++p;
      any = any || p != fraction;
    }
    if (!any) return {first, errc::invalid_argument};
    if (fmt == chars_format::general && p != last && (*p == 'e' || *p == 'E')) {
      const char* e = p + 1;
      if (e != last && (*e == '+' || *e == '-')) ++e;
      if (digit(e)) {
        while (digit(e)) ++e;
        p = e;
      }
    }
  }
  char buffer[512];
  const size_t len = static_cast<size_t>(p - first);
  if (len >= sizeof buffer) return {first, errc::result_out_of_range};
  memcpy(buffer, first, len);
  buffer[len] = '\0';
  const T parsed = read(buffer, T());
  // A decimal too large for the type is out of range; "inf" spelled out is not.
  if (parsed - parsed != 0 && parsed == parsed && !spelled_inf) return {p, errc::result_out_of_range};
  value = parsed;
  return {p, errc()};
}
}  // namespace purumochi_compat

inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
  if (fmt != chars_format::fixed) return {last, errc::invalid_argument};
  return purumochi_compat::shortest_fixed(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
  if (fmt != chars_format::fixed) return {last, errc::invalid_argument};
  return purumochi_compat::shortest_fixed(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
  return purumochi_compat::decimal(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
  return purumochi_compat::decimal(first, last, value, fmt);
}

}  // namespace std
#endif
