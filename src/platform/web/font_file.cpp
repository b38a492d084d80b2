// In the browser the faces are packaged with the page (cmake/web_page.cmake):
// the files that fontconfig picks on the desktop, M PLUS 1 Medium and
// ExtraBold, and IPA Gothic for the glyphs they lack, at fixed paths, each
// cut to the characters the game draws and a player may type
// (web/subset_fonts.py). The rest of IPA Gothic is fonts/extra.ttf beside the
// page, which the page fetches into /fonts the first time a text needs it.
#include "platform/font_file.h"

#include <emscripten.h>

namespace pm {

namespace {
FontFace packaged(const char* file) {
  FontFace face;
  if (std::filesystem::is_regular_file(file)) face.file = file;
  return face;
}
constexpr const char* kExtraFace = "/fonts/extra.ttf";

// web/pre.js: starts the fetch unless it is running or done; true once the
// face is in the file system.
EM_JS(int, pm_extra_font_ready, (int wanted), {
  return Module.purumochiExtraFont.ready(wanted) ? 1 : 0;
});
}  // namespace

const FontFace& japanese_font(FontWeight weight, std::string* error) {
  static const FontFace regular = packaged("/fonts/regular.otf");
  static const FontFace bold = [] {
    FontFace f = packaged("/fonts/bold.otf");
    if (f.file.empty()) f = {regular.file, false};
    return f;
  }();
  if (error) *error = regular.file.empty() ? "the page carries no font at /fonts/regular.otf" : "";
  return weight == FontWeight::bold ? bold : regular;
}

const FontFace& fallback_font() {
  static const FontFace fallback = packaged("/fonts/fallback.ttf");
  return fallback;
}

const FontFace& extra_font(bool wanted) {
  static FontFace extra;
  if (extra.file.empty() && pm_extra_font_ready(wanted ? 1 : 0)) extra.file = kExtraFace;
  return extra;
}

int font_generation() { return pm_extra_font_ready(0); }

}  // namespace pm
