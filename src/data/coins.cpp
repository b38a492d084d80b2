#include "data/coins.h"

#include <cmath>

#include "data/keys.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text_format.h"

namespace pm::data {
namespace {

// A damaged store can hold anything; keep the log line short, cut at a UTF-8 boundary.
std::string quoted_prefix(std::string_view text) {
  constexpr std::size_t kMax = 64;
  if (text.size() <= kMax) return std::string(text);
  std::size_t n = kMax;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n)) + "...";
}

}  // namespace

std::string coin_text(float balance) { return pm::format_number(balance); }

std::optional<float> read_coin_text(std::string_view text, Log* log) {
  if (text.empty()) return std::nullopt;  // first run: nothing stored yet
  // parse_float also takes exponent texts ("1E+07"), which an earlier version stored.
  std::optional<float> value = pm::parse_float(text);
  if (value && std::isfinite(*value)) return value;
  if (log != nullptr) log->write("coin text '" + quoted_prefix(text) + "' is not a finite number; ignored");
  return std::nullopt;
}

std::string coin_readout(float balance) { return "コイン:" + coin_text(balance); }

void stage_coins(SettingsStore& store, float balance) { store.set_text(keys::kMoney, coin_text(balance)); }

void store_coins(Engine& engine, float balance) {
  stage_coins(engine.store(), balance);
  engine.save_store();
}

}  // namespace pm::data
