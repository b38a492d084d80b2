// Turning a line or a paragraph of text into pixels with the Japanese font:
// white glyphs on transparent, which the renderer tints with the text colour.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/log.h"
#include "render/picture.h"
#include "ui/ui.h"

namespace pm {

class TextRaster {
 public:
  explicit TextRaster(Log& log);
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  // False when no font could be opened (one diagnostic line was written).
  bool available();
  // `text` at `pixel_size`, wrapped at `wrap_width` pixels when that is above
  // 0, lines aligned by `align`. An empty picture for empty text or no font.
  Picture render(const std::string& text, int pixel_size, int wrap_width, TextAlign align);

 private:
  struct Font;
  Font* font(int pixel_size);

  Log& log_;
  bool initialised_ = false;
  bool failed_ = false;
  std::map<int, std::unique_ptr<Font>> fonts_;
};

}  // namespace pm
