// Where Japanese text may break between phrases (文節), so a wrapped line
// never ends inside a word or leaves a lone ます。 or う！ on the next one.
//
// The boundaries come from a published phrase model (assets/text/
// phrases_ja.json, built in): weights for the one, two and three characters
// around each gap, summed against a base; a positive sum is a boundary. The
// model sees characters only, so it needs no dictionary and costs about 20 KB.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace pm {

// The byte offsets inside `utf8` (never 0 or its size) where a new phrase
// starts, in order. Malformed UTF-8 has none.
std::vector<std::size_t> phrase_boundaries(std::string_view utf8);

// True for the characters Japanese is written in (kana, kanji, their
// punctuation and full-width forms): between two of these a line may break
// only at a phrase boundary.
bool is_japanese_letter(char32_t c);

}  // namespace pm
