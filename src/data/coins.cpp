#include "data/coins.h"

#include <charconv>
#include <cmath>

#include "data/keys.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text_format.h"
#include "storage/settings_store.h"

namespace pm::data {
namespace {

constexpr double kExactLimit = 9007199254740992.0;  // 2^53

// A damaged store can hold anything; keep the log line short, cut at a UTF-8 boundary.
std::string quoted_prefix(std::string_view text) {
  constexpr std::size_t kMax = 64;
  if (text.size() <= kMax) return std::string(text);
  std::size_t n = kMax;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n)) + "...";
}

// Only the plain whole-number form this game writes takes the exact path;
// exponent and fraction texts of earlier versions keep their float reading.
std::optional<double> exact_whole(std::string_view text) {
  const std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || std::fabs(value) > kExactLimit) return std::nullopt;
  return value;
}

}  // namespace

std::string coin_text(double balance) { return pm::format_number(balance); }

std::optional<double> read_coin_text(std::string_view text, Log* log) {
  if (text.empty()) return std::nullopt;  // first run: nothing stored yet
  if (std::optional<double> whole = exact_whole(text)) return whole;
  // parse_float also takes exponent texts ("1E+07"), which an earlier version stored.
  std::optional<float> value = pm::parse_float(text);
  if (value && std::isfinite(*value)) return static_cast<double>(*value);
  if (log != nullptr) log->write("coin text '" + quoted_prefix(text) + "' is not a finite number; ignored");
  return std::nullopt;
}

std::string coin_readout(double balance) { return "コイン:" + coin_text(balance); }

Coins::Balance& Coins::held(Engine& engine) { return engine.process_state().get<Balance>(); }

void Coins::stage(Engine& engine) { engine.store().set_text(keys::kMoney, coin_text(balance(engine))); }

bool Coins::store(Engine& engine) {
  stage(engine);
  // A failed save keeps the balance staged; the engine retries every second.
  return engine.save_store();
}

void Coins::add(Engine& engine, double amount) {
  held(engine).money += amount;
  static_cast<void>(store(engine));
}

void Coins::add_staged(Engine& engine, double amount) {
  held(engine).money += amount;
  stage(engine);
}

bool Coins::spend(Engine& engine, double cost) {
  double& money = held(engine).money;
  const bool paid = money >= cost;
  if (paid) money -= cost;
  static_cast<void>(store(engine));
  return paid;
}

}  // namespace pm::data
