// Turning a line or a paragraph of text into pixels with the Japanese font:
// white glyphs on transparent, which the renderer tints with the text colour.
// Paragraphs break where Japanese may break (line_break.h) and their lines
// stand kLineSpacing apart; a text that must stay on one line can end in "…"
// instead of running out of its box.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/log.h"
#include "platform/font_file.h"
#include "render/line_break.h"
#include "render/picture.h"
#include "ui/ui.h"

namespace pm {

// How a text keeps to its width.
enum class TextFit {
  none,      // one line per line break, however wide
  wrap,      // broken into lines no wider than the width
  ellipsis,  // one line, cut with "…" when too wide
};

struct TextStyle {
  int pixel_size = 32;
  FontWeight weight = FontWeight::regular;
  TextAlign align = TextAlign::center;
  TextFit fit = TextFit::wrap;
  int width = 0;  // pixels; 0 leaves every fit at none
};

class TextRaster {
 public:
  // Line advance as a share of the pixel size: airy enough for kanji.
  static constexpr float kLineSpacing = 1.4f;

  explicit TextRaster(Log& log);
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  // False when no font could be opened (one diagnostic line was written).
  bool available();

  // The lines `text` is set in. Wrapped paragraphs of two or three lines are
  // balanced; a left-aligned numbered paragraph hangs its later lines.
  std::vector<SetLine> lines(const std::string& text, const TextStyle& style);
  // The width of one line, in pixels.
  int line_width(const std::string& line, int pixel_size, FontWeight weight);
  // The size of the picture render() would give, without drawing it.
  struct Extent {
    int width = 0, height = 0;
  };
  Extent extent(const std::string& text, const TextStyle& style);
  // An empty picture for empty text or no font.
  Picture render(const std::string& text, const TextStyle& style);

  // Kept for the older call: wrapped at `wrap_width` when above 0.
  Picture render(const std::string& text, int pixel_size, int wrap_width, TextAlign align) {
    return render(text, TextStyle{pixel_size, FontWeight::regular, align, TextFit::wrap, wrap_width});
  }

 private:
  struct Font;
  Font* font(int pixel_size, FontWeight weight);
  // `line` cut into runs that one face can draw: the chosen face where it has
  // the glyph, the fallback face where only that has it, else the extra face
  // where that has it (asked for here, so it may only come later).
  enum class Face { chosen, fallback, extra };
  struct Run {
    std::string text;
    Face face = Face::chosen;
  };
  std::vector<Run> runs(const Font& f, const std::string& line) const;
  int run_width(const Font& f, const Run& run) const;
  int line_height(const Font& f) const;
  int line_advance(int pixel_size) const;

  Log& log_;
  bool initialised_ = false;
  bool failed_ = false;
  int generation_ = 0;  // font_generation() when fonts_ were opened
  std::map<std::pair<int, FontWeight>, std::unique_ptr<Font>> fonts_;
};

}  // namespace pm
