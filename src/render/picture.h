// A picture in memory: what the painter draws on, the picture library keeps
// and the renderer uploads as a texture.
#pragma once

#include <cstdint>
#include <vector>

namespace pm {

// Straight (not premultiplied) RGBA8, rows top to bottom, no padding:
// the pixel (x, y) is rgba[4 * (y * width + x)] onwards.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

}  // namespace pm
