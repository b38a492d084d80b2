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

// The face for glyphs that neither of those has, where it is kept apart
// because it is large: the page fetches it the first time `wanted` is true
// and its file stays empty until it has arrived. Empty on the desktop, whose
// fallback face is already the whole system face.
const FontFace& extra_font(bool wanted);

// Goes up when a face arrives after texts may have been drawn without it:
// what was drawn before is stale then.
int font_generation();

// The regular face's file (kept for callers that only draw one weight).
inline const std::filesystem::path& japanese_font_file(std::string* error = nullptr) {
  return japanese_font(FontWeight::regular, error).file;
}

}  // namespace pm
