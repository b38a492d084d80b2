// UTF-8 text as code points: one decoder for typing, drawing and painting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF).
bool valid_utf8(std::string_view text);

// The code points of `text`; each malformed byte reads as U+FFFD.
std::vector<char32_t> code_points(std::string_view text);

// How many code points `text` holds, counted as code_points() does.
std::size_t code_point_count(std::string_view text);

// A control character: C0 (below U+0020), DEL, or C1 (U+0080 to U+009F).
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// A bidirectional control (marks, embeddings, overrides, isolates): text
// holding one can be shown in an order other than the one it was typed in.
constexpr bool is_bidi_control(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The line and paragraph separators, which break a line like a newline.
constexpr bool is_line_separator(char32_t c) { return c == 0x2028 || c == 0x2029; }

// Outside text (a typed name) made safe for one diagnostic line: at most
// `max_bytes` of it, cut between code points and followed by "…" and its full
// size when longer; backslashes, control characters, line separators,
// bidirectional controls and malformed bytes written as escapes (\\, \n,
// \x1b, \u{202e}), so a line can never be split, forged or reordered.
std::string text_for_log(std::string_view text, std::size_t max_bytes = 64);

}  // namespace pm
