// User names as the server judges them. Two names are the same account when
// their keys match: the key is the name under Unicode NFKC case folding (ICU),
// so "x", "X" and full-width "ｘ" are one name. A name must be valid UTF-8 of
// at most kMaxNameBytes, must not start or end with white space, and must not
// hold control, line-break or bidirectional-control characters (which would let
// a name look like another on screen).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pm::server {

inline constexpr std::size_t kMaxNameBytes = 64;

enum class NameProblem { none, empty, too_long, not_utf8, outer_space, forbidden_character, empty_key };

// What is wrong with `name` as a new user name, if anything.
NameProblem check_name(const std::string& name);

// The comparison key of a name; nullopt when the name is not valid UTF-8.
std::optional<std::string> name_key(const std::string& name);

}  // namespace pm::server
