// The coin balance's stored text ("MONEY") and the coin readouts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pm {
class Engine;
class Log;
class SettingsStore;
}

namespace pm::data {

// The shortest plain decimal text that reads back as exactly `balance`:
// 20 -> "20", 25 -> "25", 12345678 -> "12345678".
std::string coin_text(float balance);

// Reads a stored "MONEY" text. Empty (the first run) and texts that are not a
// finite number give nullopt; a non-empty text that is not a number also writes
// one diagnostic line to `log` (when given).
std::optional<float> read_coin_text(std::string_view text, Log* log);

// Writes `balance` under "MONEY" without saving: the next save of the store
// commits it together with whatever else that save holds.
void stage_coins(SettingsStore& store, float balance);

// Writes `balance` under "MONEY" and saves the store at once: every change of
// the balance outside the lobby's periodic save goes through here.
void store_coins(Engine& engine, float balance);

// "コイン:" followed by coin_text(balance): the readout of the lobby and machines.
std::string coin_readout(float balance);

}  // namespace pm::data
