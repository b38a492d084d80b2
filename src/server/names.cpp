/*
 * Judges a proposed name and derives its comparison key, using ICU for decoding, character classes
 * and folding. check_name runs its tests from cheapest to dearest and reports the first that
 * fails, ending with name_key, whose result must not be empty.
 */
#include "server/names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace pm::server {

namespace {

bool valid_utf8(const std::string& s) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // A dry run with no buffer: valid text ends in a buffer overflow, or in success when empty,
  // while malformed bytes give another error.
  u_strFromUTF8(nullptr, 0, &length, s.data(), static_cast<int32_t>(s.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

bool forbidden(UChar32 c) {
  const int8_t type = u_charType(c);
  return type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
         type == U_SURROGATE || type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
         u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) || c == 0xFFFD;
}

}  // namespace

std::optional<std::string> name_key(const std::string& name) {
  // fromUTF8 would turn bad bytes into U+FFFD, so different broken names could share a key.
  if (!valid_utf8(name)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString folded = fold->normalize(icu::UnicodeString::fromUTF8(name), status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string key;
  folded.toUTF8String(key);
  return key;
}

NameProblem check_name(const std::string& name) {
  if (name.empty()) return NameProblem::empty;
  if (name.size() > kMaxNameBytes) return NameProblem::too_long;
  if (!valid_utf8(name)) return NameProblem::not_utf8;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
  const UChar32 first = text.char32At(0);
  // On the second half of a surrogate pair char32At returns the whole character, so length() - 1
  // works outside the BMP too.
  const UChar32 last = text.char32At(text.length() - 1);
  if (u_isUWhiteSpace(first) || u_isUWhiteSpace(last)) return NameProblem::outer_space;
  // moveIndex32 steps by code point, two units for a surrogate pair.
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
    if (forbidden(text.char32At(i))) return NameProblem::forbidden_character;
  // Only characters that folding removes (zero-width ones): nothing to tell apart.
  std::optional<std::string> key = name_key(name);
  if (!key || key->empty()) return NameProblem::empty_key;
  return NameProblem::none;
}

}  // namespace pm::server
