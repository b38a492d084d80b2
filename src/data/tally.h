// The prize tally and its stored text.
//
// The tally is 200 signed integers, one per prize slot: -1 never won, n >= 0
// owned now. Its text is each entry in decimal followed by ",", slots 0 to 199
// in order ("-1," x 200 on a first run).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm {
class Log;
}

namespace pm::data {

inline constexpr int kTallySize = 200;
// The earlier stored format had 102 fields; the lobby extends it once.
inline constexpr int kLegacyTallySize = 102;

using Tally = std::array<std::int32_t, kTallySize>;

// "-1," repeated `fields` times.
std::string never_won_text(int fields);

// The tally text of `tally`: exactly 200 fields, each followed by ",".
std::string build_tally_text(const Tally& tally);

// Splits `text` at every "," (an empty text gives one empty piece, as a
// string split does).
std::vector<std::string> split_fields(std::string_view text);

// Reads the first 200 pieces of `pieces` into a tally. A missing piece or one
// that is not a decimal 32-bit integer reads as -1; when any does, one line
// naming how many were missing or bad goes to `log` (when given).
Tally parse_tally(const std::vector<std::string>& pieces, Log* log);

// split_fields then parse_tally.
Tally parse_tally_text(std::string_view text, Log* log);

// The owned-prize total: the copies owned now of slots 1 to 84 (never-won
// slots add nothing), capped so that damaged entries never wrap it.
int owned_prize_total(const Tally& tally);

}  // namespace pm::data
