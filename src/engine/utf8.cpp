/*
 * Turns UTF-8 bytes into code points and writes outside text as a single log line. Every function
 * goes through decode, which judges one sequence at a time. for_each_code_point drives it for
 * validating, listing and counting, so those three agree on malformed input. text_for_log runs its
 * own loop because it needs the raw bytes and their positions.
 */
#include "engine/utf8.h"

#include <cstdio>

namespace pm {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `i`, or returns false leaving `length` at 1 when
// the bytes there are not well-formed.
bool decode(std::string_view text, std::size_t i, char32_t& cp, std::size_t& length) {
  // Set before any test, so each failure leaves the caller stepping one byte and resuming at the
  // very next one.
  length = 1;
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t n;
  if (lead < 0x80) {
    cp = lead;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4;
    cp = lead & 0x07;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text is malformed; this also keeps the loop below inside
  // the text.
  if (text.size() - i < n) return false;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Smallest value that needs n bytes, indexed by n. The bytes C0 80 decode to 0, below 0x80, so
  // this overlong form is refused.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  length = n;
  return true;
}

template <class F>
bool for_each_code_point(std::string_view text, F&& f) {
  bool valid = true;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t length = 1;
    const bool ok = decode(text, i, cp, length);
    valid = valid && ok;
    f(ok ? cp : kReplacement);
    i += length;
  }
  return valid;
}
}  // namespace

bool valid_utf8(std::string_view text) {
  return for_each_code_point(text, [](char32_t) {});
}

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for_each_code_point(text, [&](char32_t cp) { out.push_back(cp); });
  return out;
}

std::string text_for_log(std::string_view text, std::size_t max_bytes) {
  std::string out;
  char escape[16];
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    std::size_t length = 1;
    const bool ok = decode(text, i, cp, length);
    // The limit counts input bytes, not the longer escaped output. With a limit of 64, a
    // three-byte character at offset 63 would end at 66, so the cut falls before it.
    if (i + length > max_bytes) break;
    if (!ok) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(text[i])));
      out += escape;
    } else if (cp == '\\') {
      out += "\\\\";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp < 0x80 && is_control(cp)) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(cp));
      out += escape;
    } else if (is_control(cp) || is_bidi_control(cp) || is_line_separator(cp)) {
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(cp));
      out += escape;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  if (i < text.size()) out += "…(" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t n = 0;
  for_each_code_point(text, [&](char32_t) { ++n; });
  return n;
}

}  // namespace pm
