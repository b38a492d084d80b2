// In the browser the font is packaged with the page (cmake/web_page.cmake):
// the same Japanese face that the desktop build finds through fontconfig.
#include "render/font_file.h"

namespace pm {

const std::filesystem::path& japanese_font_file(std::string* error) {
  static const std::filesystem::path packaged = "/fonts/ipag.ttf";
  static const bool present = std::filesystem::is_regular_file(packaged);
  static const std::filesystem::path none;
  if (error) *error = present ? "" : "the page carries no font at " + packaged.string();
  return present ? packaged : none;
}

}  // namespace pm
