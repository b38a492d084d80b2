/*
 * Checks that a picture's size and byte count agree, then hands its pixels to stb_image_write,
 * reporting each refusal through the optional error.
 */
#include "render/png_file.h"

#include <stb_image_write.h>  // Debian's libstb carries the implementation.

namespace pm {

bool write_png(const Picture& picture, const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (picture.width <= 0 || picture.height <= 0) return fail("cannot write an empty picture to " + path.string());
  // The encoder gets a bare pointer: a 2 x 2 picture must hold 16 bytes, or reading would run past
  // the end.
  if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
    return fail("picture data does not match its size, not written to " + path.string());
  if (!stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4))
    return fail("could not write " + path.string());
  return true;
}

}  // namespace pm
