// What every link opener refuses before handing a link on: an empty one, or
// one holding a space or a control character (which could split it or hide
// part of it).
#pragma once

#include <string_view>

namespace pm {

// Why `link` is refused, or nullptr.
inline const char* link_fault(std::string_view link) {
  if (link.empty()) return "the link is empty";
  for (unsigned char c : link)
    if (c <= 0x20 || c == 0x7f) return "the link holds a space or a control character";
  return nullptr;
}

}  // namespace pm
