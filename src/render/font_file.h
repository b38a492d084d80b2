// Finding the faces every text of the game is drawn with, through fontconfig:
// a proportional Japanese family with real weights (M PLUS 1, from
// fonts-mplus) in a regular and a bold face, and when that family is missing
// whatever sans-serif face covers Japanese (fonts-ipafont-gothic).
#pragma once

#include <filesystem>
#include <string>

namespace pm {

enum class FontWeight { regular, bold };

struct FontFace {
  std::filesystem::path file;  // empty when no face covers Japanese
  // False when the file is the regular face standing in for a missing bold
  // one: the rasteriser then emboldens it itself.
  bool real_weight = true;
};

// The face for `weight`, or an empty file with `error` set when fontconfig
// knows no face that covers Japanese. Looked up once per process.
const FontFace& japanese_font(FontWeight weight, std::string* error = nullptr);

// The face for glyphs the chosen family lacks (●, ★, ♥): the system's
// Japanese sans-serif. Its file is empty when that is the chosen face itself.
const FontFace& fallback_font();

// The regular face's file (kept for callers that only draw one weight).
inline const std::filesystem::path& japanese_font_file(std::string* error = nullptr) {
  return japanese_font(FontWeight::regular, error).file;
}

}  // namespace pm
