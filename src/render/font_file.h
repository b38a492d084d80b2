// Finding the font every text of the game is drawn with: a Japanese-capable
// sans-serif face, looked up through fontconfig.
#pragma once

#include <filesystem>
#include <string>

namespace pm {

// The font file's path, or empty with `error` set when fontconfig knows no
// face that covers Japanese. Looked up once per process.
const std::filesystem::path& japanese_font_file(std::string* error = nullptr);

}  // namespace pm
