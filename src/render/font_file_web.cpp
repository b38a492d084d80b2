// In the browser the faces are packaged with the page (cmake/web_page.cmake):
// the files that fontconfig picks on the desktop, M PLUS 1 Medium and
// ExtraBold, and IPA Gothic for the glyphs they lack, at fixed paths.
#include "render/font_file.h"

namespace pm {

namespace {
FontFace packaged(const char* file) {
  FontFace face;
  if (std::filesystem::is_regular_file(file)) face.file = file;
  return face;
}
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

}  // namespace pm
