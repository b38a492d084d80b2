// The coin balance: its one owner, its stored text ("MONEY") and its readout.
//
// The balance is held as a double so that every whole number of coins up to
// 2^53 is exact (a float drops single coins above 16,777,216). The stored text
// of any balance a float holds exactly is the text the float balance had.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/registry.h"

namespace pm {
class Engine;
class Log;
class SettingsStore;
}

namespace pm::data {

// The shortest plain decimal text that reads back as exactly `balance`:
// 20 -> "20", 25 -> "25", 12345678 -> "12345678", 16777217 -> "16777217".
std::string coin_text(double balance);

// Reads a stored "MONEY" text. Empty (the first run) and texts that are not a
// finite number give nullopt; a non-empty text that is not a number also writes
// one diagnostic line to `log` (when given). Plain whole numbers up to 2^53 read
// exactly; other texts read as the float they always meant.
std::optional<double> read_coin_text(std::string_view text, Log* log);

// "コイン:" followed by coin_text(balance): the readout of the lobby and machines.
std::string coin_readout(double balance);

// The process-wide balance (one per engine, in its ProcessState). Every change
// goes through here, and each kind of change stores "MONEY" the way the game
// always has: at once, or with the next save of the store.
class Coins {
 public:
  static double balance(Engine& engine) { return held(engine).money; }

  // The lobby start: the balance read from the store (20 on a first run).
  // Nothing is stored; the lobby's periodic save does that.
  static void set(Engine& engine, double value) { held(engine).money = value; }
  // Coins earned (bonus, rewards, lobby and machine operations): stored at once.
  static void add(Engine& engine, double amount);
  // A sale's coins: staged, so they are committed with the sale's own save.
  static void add_staged(Engine& engine, double amount);
  // Pays `cost` when the balance covers it; "MONEY" is stored at once either way.
  static bool spend(Engine& engine, double cost);
  // Stores the balance now (the lobby's once-a-second save and its pause).
  // False when the save failed: "MONEY" stays staged and the engine retries.
  static bool store(Engine& engine);
  // Writes the balance under "MONEY" for the next save of the store.
  static void stage(Engine& engine);

  // The driver reads and `boot` resets the balance as `ikerude.money`.
  template <class C>
  static void describe_global(TypeBuilder<C>& t) {
    t.global("money", &Balance::money);
  }

 private:
  struct Balance {
    double money = 0;
  };
  static Balance& held(Engine& engine);
};

}  // namespace pm::data
