/*
 * Asks fontconfig for its best sans-serif match for Japanese and accepts it only if the face lists
 * that language. The search runs on the first request; its path or error is then kept for the life
 * of the process and given to later callers.
 */
#include "render/font_file.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace pm {

namespace {
struct Lookup {
  std::filesystem::path path;
  std::string error;
};

Lookup look_up() {
  Lookup result;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    result.error = "fontconfig could not be initialised";
    return result;
  }
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult match_result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &match_result);
  FcChar8* file = nullptr;
  FcLangSet* langs = nullptr;
  // fontconfig always answers with its best face; make sure it really covers Japanese.
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
      FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang) {
    // The string belongs to the match pattern, so it is copied into the path before that pattern
    // is destroyed.
    result.path = reinterpret_cast<const char*>(file);
  } else {
    result.error = "no Japanese font found through fontconfig (install fonts-ipafont-gothic)";
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return result;
}
}  // namespace

const std::filesystem::path& japanese_font_file(std::string* error) {
  static std::once_flag once;
  static Lookup lookup;
  std::call_once(once, [] { lookup = look_up(); });
  // After a successful lookup this overwrites the caller's string with an empty one.
  if (error) *error = lookup.error;
  return lookup.path;
}

}  // namespace pm
