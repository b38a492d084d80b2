/*
 * Turns UTF-8 text into RGBA pictures with SDL_ttf. The text is broken into lines, each line is
 * split into runs that one face can draw, and the runs are rendered and copied side by side.
 * Measuring and drawing go through the same line breaking and run widths, which is what makes the
 * picture's size fit its content. Opened faces are cached by size and weight until the font
 * generation changes. Once failed_ is set, widths come out as 0 and pictures empty.
 */
#include "render/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/utf8.h"
#include "render/line_break.h"

namespace pm {

// Owns its faces and closes them, so each must be destroyed before TTF_Quit.
struct TextRaster::Font {
  TTF_Font* handle = nullptr;
  TTF_Font* fallback = nullptr;  // for glyphs the face lacks; may be null
  // Mutable because runs() discovers the need for this face while it holds the font as const.
  mutable TTF_Font* extra = nullptr;  // for glyphs both lack, once it is at hand
  int pixel_size = 0;
  FontWeight weight = FontWeight::regular;
  ~Font() {
    if (handle) TTF_CloseFont(handle);
    if (fallback) TTF_CloseFont(fallback);
    if (extra) TTF_CloseFont(extra);
  }

  // The extra face at this size, opened the first time it is at hand.
  TTF_Font* extra_face() const {
    if (extra) return extra;
    const FontFace& face = extra_font(true);
    // An empty path is not remembered as a failure: the next glyph that both other faces lack asks
    // again.
    if (face.file.empty()) return nullptr;
    extra = TTF_OpenFont(face.file.c_str(), pixel_size);
    if (extra && weight == FontWeight::bold) TTF_SetFontStyle(extra, TTF_STYLE_BOLD);
    return extra;
  }

  // For runs made by runs() the result is not null: fallback and extra are picked only after
  // has_glyph() found the glyph in them.
  TTF_Font* face_of(const Run& run) const {
    switch (run.face) {
      case Face::fallback:
        return fallback;
      case Face::extra:
        return extra;
      case Face::chosen:
        break;
    }
    return handle;
  }
};

namespace {
// A null face counts as having no glyphs, so callers may pass a fallback that was not opened.
bool has_glyph(TTF_Font* face, char32_t c) { return face && TTF_GlyphIsProvided32(face, static_cast<Uint32>(c)); }
}  // namespace

TextRaster::TextRaster(Log& log) : log_(log) {}

TextRaster::~TextRaster() {
  // The faces have to be closed while the font library is still running.
  fonts_.clear();
  if (initialised_) TTF_Quit();
}

// Starts the font library on first need. A failure sticks, so it is logged once and not tried
// again for each text.
bool TextRaster::available() {
  if (failed_) return false;
  if (!initialised_) {
    std::string error;
    const FontFace& face = japanese_font(FontWeight::regular, &error);
    if (face.file.empty()) {
      log_.write("text: " + error + "; texts are not drawn");
      failed_ = true;
      return false;
    }
    if (TTF_Init() != 0) {
      log_.write(std::string("text: the font library did not start: ") + TTF_GetError());
      failed_ = true;
      return false;
    }
    initialised_ = true;
  }
  return true;
}

// The pointer belongs to the cache and is good until a later call finds a new font generation and
// clears the map.
TextRaster::Font* TextRaster::font(int pixel_size, FontWeight weight) {
  if (!available()) return nullptr;
  // Clamped before the lookup, so sizes 2 and 4 share one entry.
  pixel_size = std::clamp(pixel_size, 4, 512);
  // A face that arrived since: every size opens again with it.
  if (const int generation = font_generation(); generation != generation_) {
    fonts_.clear();
    generation_ = generation;
  }
  auto& slot = fonts_[{pixel_size, weight}];
  if (!slot) {
    const FontFace& face = japanese_font(weight);
    slot = std::make_unique<Font>();
    slot->pixel_size = pixel_size;
    slot->weight = weight;
    slot->handle = TTF_OpenFont(face.file.c_str(), pixel_size);
    if (!slot->handle) {
      log_.write("text: cannot open " + face.file.string() + ": " + TTF_GetError());
      // The slot stays in the map with a null handle; failed_ makes available() refuse from here
      // on, so it is not handed out.
      failed_ = true;
      return nullptr;
    }
    // A face without a real weight of its own gets SDL_ttf's synthetic bold.
    if (!face.real_weight) TTF_SetFontStyle(slot->handle, TTF_STYLE_BOLD);
    if (const FontFace& spare = fallback_font(); !spare.file.empty()) {
      // A fallback that fails to open stays null and is treated as lacking the glyph; the text is
      // still drawn.
      slot->fallback = TTF_OpenFont(spare.file.c_str(), pixel_size);
      if (slot->fallback && weight == FontWeight::bold) TTF_SetFontStyle(slot->fallback, TTF_STYLE_BOLD);
    }
  }
  return slot.get();
}

// Tries the chosen face, then the fallback, then the extra one for each character; if none has it,
// the chosen face draws its mark for a missing glyph. Neighbours with the same face are joined:
// two characters from the chosen face followed by one from the fallback give two runs.
std::vector<TextRaster::Run> TextRaster::runs(const Font& f, const std::string& line) const {
  std::vector<Run> out;
  for (std::size_t at = 0; at < line.size();) {
    // Steps by whole characters: bytes of the form 10xxxxxx belong to the one before, so E3 81 82
    // is taken as one piece. At least one byte is consumed each time, so malformed input cannot
    // stall the loop.
    std::size_t next = at + 1;
    while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
    const std::string piece = line.substr(at, next - at);
    const auto cps = code_points(piece);
    // The question mark only decides the face; the run keeps the original bytes.
    const char32_t c = cps.empty() ? U'?' : cps.front();
    Face face = Face::chosen;
    if (!has_glyph(f.handle, c)) {
      if (has_glyph(f.fallback, c)) face = Face::fallback;
      else if (has_glyph(f.extra_face(), c)) face = Face::extra;
    }
    if (out.empty() || out.back().face != face) out.push_back({"", face});
    out.back().text += piece;
    at = next;
  }
  return out;
}

int TextRaster::run_width(const Font& f, const Run& run) const {
  int w = 0, h = 0;
  TTF_Font* face = f.face_of(run);
  if (run.text.empty() || TTF_SizeUTF8(face, run.text.c_str(), &w, &h) != 0) return 0;
  return w;
}

int TextRaster::line_height(const Font& f) const { return TTF_FontHeight(f.handle); }

int TextRaster::line_advance(int pixel_size) const {
  // The same clamp as in font(), so spacing and glyphs agree at extreme sizes.
  return static_cast<int>(std::lround(std::clamp(pixel_size, 4, 512) * kLineSpacing));
}

int TextRaster::line_width(const std::string& line, int pixel_size, FontWeight weight) {
  Font* f = font(pixel_size, weight);
  if (!f || line.empty()) return 0;
  int w = 0;
  // Runs are measured apart, just as render() places them, so no kerning is counted between two
  // faces.
  for (const Run& run : runs(*f, line)) w += run_width(*f, run);
  return w;
}

std::vector<SetLine> TextRaster::lines(const std::string& text, const TextStyle& style) {
  auto measure = [&](std::string_view s) {
    return static_cast<float>(line_width(std::string(s), style.pixel_size, style.weight));
  };
  // Without a positive width there is nothing to wrap or shorten to, so style.fit is ignored.
  const bool has_width = style.width > 0;
  switch (has_width ? style.fit : TextFit::none) {
    case TextFit::wrap:
    {
      auto set = set_lines(text, static_cast<float>(style.width), measure, true);
      // Centred and right-aligned lines have no left edge to hang from.
      if (style.align != TextAlign::left)
        for (SetLine& l : set) l.indent = 0;
      return set;
    }
    case TextFit::ellipsis: {
      // One line: line breaks read as blanks.
      std::string flat = text;
      std::replace(flat.begin(), flat.end(), '\n', ' ');
      return {SetLine{ellipsize(flat, static_cast<float>(style.width), measure), 0}};
    }
    case TextFit::none:
      break;
  }
  return set_lines(text, 0, measure);
}

TextRaster::Extent TextRaster::extent(const std::string& text, const TextStyle& style) {
  Extent out;
  Font* f = text.empty() ? nullptr : font(style.pixel_size, style.weight);
  if (!f) return out;
  const auto set = lines(text, style);
  for (const SetLine& l : set)
    out.width = std::max(out.width, static_cast<int>(std::lround(l.indent)) + line_width(l.text, style.pixel_size, style.weight));
  if (out.width == 0) return {};
  // The last line adds the font's height instead of an advance: 3 lines with an advance of 30 and
  // a height of 29 make 89. The width check above has already ruled out an empty set.
  out.height = static_cast<int>(set.size() - 1) * line_advance(style.pixel_size) + line_height(*f);
  return out;
}

Picture TextRaster::render(const std::string& text, const TextStyle& style) {
  Picture out;
  const Extent size = extent(text, style);
  if (size.width <= 0 || size.height <= 0) return out;
  Font* f = font(style.pixel_size, style.weight);
  if (!f) return out;
  out.width = size.width;
  out.height = size.height;
  // Starts fully transparent, so whatever no glyph surface covers stays clear.
  out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
  const SDL_Color white{255, 255, 255, 255};
  int y = 0;
  for (const SetLine& set : lines(text, style)) {
    const std::string& line = set.text;
    const int indent = static_cast<int>(std::lround(set.indent));
    // Capped so that a line cannot start left of the picture. With a width of 100 and a line of
    // 60, x becomes 40 when right-aligned and 20 when centred.
    const int line_w = std::min(line_width(line, style.pixel_size, style.weight), out.width - indent);
    int x = style.align == TextAlign::left    ? indent
            : style.align == TextAlign::right ? out.width - line_w
                                              : (out.width - line_w) / 2;
    for (const Run& run : runs(*f, line)) {
      TTF_Font* face = f->face_of(run);
      SDL_Surface* rendered = run.text.empty() ? nullptr : TTF_RenderUTF8_Blended(face, run.text.c_str(), white);
      // This format lies in memory as R, G, B, A on a little-endian machine, the order the picture
      // stores.
      SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
      if (rendered) SDL_FreeSurface(rendered);
      // A run that could not be rendered is left out and takes no room.
      if (!rgba) continue;
      // Clipped at the right edge; zero or less means the copy loop does not run.
      const int w = std::min(rgba->w, out.width - x);
      SDL_LockSurface(rgba);
      // Source rows are pitch bytes apart and may carry padding, while the picture's rows are
      // packed. Pixels are replaced, not blended, so where surfaces overlap the later one wins.
      for (int row = 0; w > 0 && row < rgba->h && y + row < out.height; ++row)
        std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch,
                    static_cast<std::size_t>(w) * 4,
                    out.rgba.data() + (static_cast<std::ptrdiff_t>(y + row) * out.width + x) * 4);
      SDL_UnlockSurface(rgba);
      SDL_FreeSurface(rgba);
      // Advances by the measured width, not the surface's, to stay in step with line_width().
      x += run_width(*f, run);
    }
    y += line_advance(style.pixel_size);
  }
  return out;
}

}  // namespace pm
