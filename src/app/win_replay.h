// The replay a player's game sends to the game server for a visit's wins:
// the visit from its scene load up to the end of its last play that may have
// won, which is all a re-simulation of those wins needs. The server decides
// what was won; here a play "may have won" when the win panel was closed in
// it. A win whose panel was never closed (the game quit while it was up) is
// not sent.
#pragma once

#include <optional>

#include "app/replay.h"

namespace pm::app {

// The visit cut after its last play that may have won; nullopt when none may have.
std::optional<Replay> cut_to_wins(const Replay& visit);

// The visit cut after its first `plays` plays (1 to all of them).
Replay cut_after_play(const Replay& visit, std::size_t plays);

}  // namespace pm::app
