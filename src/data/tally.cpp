/*
 * Converts the prize tally between its in-memory array and its comma-terminated text. Reading runs
 * in two steps: the text is split into pieces, then the pieces are turned into numbers, with a
 * slot that has no usable number left at -1, so damaged text still yields a full tally. Writing
 * ends each entry with a comma, the form the reader expects. The functions share no state.
 */
#include "data/tally.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/log.h"
#include "engine/text_format.h"

namespace pm::data {

std::string never_won_text(int fields) {
  std::string text;
  if (fields <= 0) return text;
  text.reserve(static_cast<std::size_t>(fields) * 3);
  for (int i = 0; i < fields; ++i) text += "-1,";
  return text;
}

std::string build_tally_text(const Tally& tally) {
  std::string text;
  text.reserve(tally.size() * 3);  // the common "-1," case needs no regrowth
  char buffer[16];
  for (std::int32_t entry : tally) {
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, entry);
    (void)ec;  // 16 chars always hold an int32
    text.append(buffer, end);
    text += ',';
  }
  return text;
}

std::vector<std::string> split_fields(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

Tally parse_tally(const std::vector<std::string>& pieces, Log* log) {
  Tally tally;
  // Starting from -1 means the loop only has to count the missing and bad slots; they already hold
  // their result.
  tally.fill(-1);
  // Every field ends with ",", so a well-formed text splits into one empty
  // piece past its last field: that piece is the end of the text, not a field.
  std::size_t fields = pieces.size();
  if (fields > 0 && pieces.back().empty()) --fields;

  int missing = 0;
  int bad = 0;
  for (std::size_t i = 0; i < tally.size(); ++i) {
    if (i >= fields) {
      ++missing;
    } else if (auto value = pm::parse_int(pieces[i])) {
      tally[i] = *value;
    } else {
      ++bad;
    }
  }
  if ((missing > 0 || bad > 0) && log != nullptr) {
    log->write("tally text: " + std::to_string(missing) + " of " + std::to_string(kTallySize) +
               " fields missing, " + std::to_string(bad) + " not a number; read as -1");
  }
  return tally;
}

Tally parse_tally_text(std::string_view text, Log* log) { return parse_tally(split_fields(text), log); }

int owned_prize_total(const Tally& tally) {
  constexpr int kLastCountedSlot = 84;
  // Summed in 64 bits: 84 entries of up to 2147483647 would overflow an int but fit here, so the
  // cap can be applied once at the end.
  long long total = 0;
  for (int slot = 1; slot <= kLastCountedSlot; ++slot) {
    const std::int32_t entry = tally[static_cast<std::size_t>(slot)];
    if (entry >= 1) total += entry;
  }
  return static_cast<int>(std::min<long long>(total, INT_MAX));
}

}  // namespace pm::data
