// Number and text formatting shared by the game, the driver and the scene format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pm {

// The shortest decimal text in plain (non-exponent) notation that reads back as
// exactly the same float: 20 -> "20", 0.5 -> "0.5", 123456792 -> "123456792".
std::string format_number(float value);
// The same for a double; a double that a float holds exactly is written as that
// float is, so texts stay as they were when the value was a float.
std::string format_number(double value);

// Reads a whole text as a float: decimal or exponent notation ("20", "-0.5",
// "1E+07"). No leading or trailing blanks. Empty when the text is not a number.
std::optional<float> parse_float(std::string_view text);

// Reads a whole text as a decimal 32-bit integer with an optional leading '-'.
// Empty when the text is not one or is out of range.
std::optional<std::int32_t> parse_int(std::string_view text);

// "x,y,z" with each number as format_number writes it.
std::string format_triple(float x, float y, float z);

}  // namespace pm
