// Every key the game keeps in the settings store, with the defaults its reads use.
#pragma once

#include <string_view>

namespace pm::data::keys {

inline constexpr std::string_view kTally = "A";                // text: the prize tally
inline constexpr std::string_view kTallyAbsent = "HA";         // read default: no tally stored yet
inline constexpr std::string_view kMigrated = "ni";            // text: present once the tally has 200 fields
inline constexpr std::string_view kMigratedAbsent = "sa";      // read default: legacy tally
inline constexpr std::string_view kYaa = "YAA";                // text: "0," x 20, written once
inline constexpr std::string_view kMoney = "MONEY";            // text: the coin balance, "" on a first run
inline constexpr std::string_view kTog = "TOG";                // int: 10 turns the notice panel off for good
inline constexpr std::string_view kKougo = "KOUGO";            // int: 2 after any run but the first
inline constexpr std::string_view kNido = "nido";              // text: "sainara" once the rating prompt is answered
inline constexpr std::string_view kLastGetDate = "LastGetDate";  // int: yyyymmdd of the last daily check
inline constexpr std::string_view kBonusDue = "BonusDue";  // int: yyyymmdd of a daily bonus shown and not yet granted

}  // namespace pm::data::keys
