// UTF-8 text as code points: one decoder for typing, drawing and painting.
#pragma once

#include <cstddef>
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

}  // namespace pm
