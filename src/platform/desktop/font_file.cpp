#include "platform/font_file.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string_view>

namespace pm {

namespace {

constexpr const char* kFamily = "M PLUS 1";

struct Lookup {
  FontFace regular, bold, fallback;
  std::string error;
};

// Kana and the kanji of the game's own words. fontconfig's "ja" orthography
// asks for more kanji than some good faces carry, so the glyphs are checked.
bool covers_japanese(FcPattern* face) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  for (FcChar32 c : {0x3042u, 0x3093u, 0x30A2u, 0x30FCu, 0x666Fu, 0x54C1u, 0x76F8u, 0x5834u, 0x672Au, 0x6240u})
    if (!FcCharSetHasChar(chars, c)) return false;
  return true;
}

// The file of the best match for `pattern_text` when it covers Japanese and,
// if `family` is given, belongs to that family; empty otherwise.
std::filesystem::path match(FcConfig* config, const char* pattern_text, const char* family) {
  std::filesystem::path path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
  if (!pattern) return path;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcChar8* file = nullptr;
  FcChar8* found_family = nullptr;
  // fontconfig always answers with its best face; make sure it is the one asked for.
  if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && covers_japanese(found) &&
      (!family || (FcPatternGetString(found, FC_FAMILY, 0, &found_family) == FcResultMatch &&
                   std::string_view(reinterpret_cast<const char*>(found_family)) == family)))
    path = reinterpret_cast<const char*>(file);
  if (found) FcPatternDestroy(found);
  FcPatternDestroy(pattern);
  return path;
}

Lookup look_up() {
  Lookup result;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    result.error = "fontconfig could not be initialised";
    return result;
  }
  // Medium reads better than Regular on the game's coloured buttons.
  result.regular.file = match(config, "M PLUS 1:lang=ja:weight=medium", kFamily);
  result.bold.file = match(config, "M PLUS 1:lang=ja:weight=extrabold", kFamily);
  const std::filesystem::path system_face = match(config, "sans-serif:lang=ja", nullptr);
  if (result.regular.file.empty()) result.regular.file = system_face;
  if (system_face != result.regular.file) result.fallback.file = system_face;
  if (result.regular.file.empty())
    result.error = "no Japanese font found through fontconfig (install fonts-mplus or fonts-ipafont-gothic)";
  if (result.bold.file.empty() || result.bold.file == result.regular.file) {
    result.bold.file = result.regular.file;
    result.bold.real_weight = false;
  }
  FcConfigDestroy(config);
  return result;
}

const Lookup& lookup() {
  static std::once_flag once;
  static Lookup found;
  std::call_once(once, [] { found = look_up(); });
  return found;
}

}  // namespace

const FontFace& japanese_font(FontWeight weight, std::string* error) {
  if (error) *error = lookup().error;
  return weight == FontWeight::bold ? lookup().bold : lookup().regular;
}

const FontFace& fallback_font() { return lookup().fallback; }

const FontFace& extra_font(bool) {
  static const FontFace none;
  return none;
}

int font_generation() { return 0; }

}  // namespace pm
