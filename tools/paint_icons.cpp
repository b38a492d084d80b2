// Build-time tool: paints the game's icon into a hicolor icon theme tree,
//   paint_icons OUT_DIR NAME SIZE...
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for each size.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "content/app_icon.h"
#include "render/png_file.h"

// Handles the sizes one at a time, checking each just before painting it, so a bad later argument
// leaves the earlier icons written. Exit code 2 means bad arguments and 1 means a PNG could not be
// written.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: paint_icons OUT_DIR NAME SIZE...\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::string name = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    int size = 0;
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
    // The end check refuses trailing text: "48px" parses as 48 but stops at the "p".
    if (ec != std::errc() || end != arg.data() + arg.size() || size < 1 || size > 1024) {
      std::cerr << "paint_icons: '" << arg << "' is not a size from 1 to 1024\n";
      return 2;
    }
    const std::string dims = arg + "x" + arg;
    const std::filesystem::path file = out / dims / "apps" / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    std::string error;
    if (!pm::write_png(pm::pictures::paint_app_icon(size), file, &error)) {
      std::cerr << "paint_icons: " << file.string() << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}
