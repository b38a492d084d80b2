#include "render/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "render/font_file.h"

namespace pm {

struct TextRaster::Font {
  TTF_Font* handle = nullptr;
  ~Font() {
    if (handle) TTF_CloseFont(handle);
  }
};

TextRaster::TextRaster(Log& log) : log_(log) {}

TextRaster::~TextRaster() {
  fonts_.clear();
  if (initialised_) TTF_Quit();
}

bool TextRaster::available() {
  if (failed_) return false;
  if (!initialised_) {
    std::string error;
    const auto& file = japanese_font_file(&error);
    if (file.empty()) {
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

TextRaster::Font* TextRaster::font(int pixel_size) {
  pixel_size = std::clamp(pixel_size, 4, 512);
  auto& slot = fonts_[pixel_size];
  if (!slot) {
    slot = std::make_unique<Font>();
    slot->handle = TTF_OpenFont(japanese_font_file().c_str(), pixel_size);
    if (!slot->handle) {
      log_.write("text: cannot open " + japanese_font_file().string() + ": " + TTF_GetError());
      failed_ = true;
      return nullptr;
    }
  }
  return slot.get();
}

Picture TextRaster::render(const std::string& text, int pixel_size, int wrap_width, TextAlign align) {
  Picture out;
  if (text.empty() || !available()) return out;
  Font* f = font(pixel_size);
  if (!f) return out;
  TTF_SetFontWrappedAlign(f->handle, align == TextAlign::left     ? TTF_WRAPPED_ALIGN_LEFT
                                     : align == TextAlign::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  // A wrap width of 0 breaks only at line breaks.
  SDL_Surface* rendered =
      TTF_RenderUTF8_Blended_Wrapped(f->handle, text.c_str(), white, static_cast<Uint32>(std::max(wrap_width, 0)));
  if (!rendered) return out;  // e.g. only line breaks: nothing to draw
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(rendered);
  if (!rgba) return out;
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < out.height; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                out.width * 4, out.rgba.data() + static_cast<std::ptrdiff_t>(y) * out.width * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace pm
