// The engine's services as the game builds them. The engine owns and polls
// them but never chooses them: the host does, here.
//
// Accounts and the leaderboard are the game server's when the
// `backend_address` setting names one (http or https), otherwise the local
// stand-ins kept in the data directory; either leaderboard shows its ranking
// as the game's ranking panel. The ad network is the local one, with the
// latency and fill rate of the `ad_load_latency` and `ad_fill_rate` settings,
// and the review flow is the local one.
#pragma once

#include "engine/engine.h"

namespace pm::app {

// Sets `setup.services` to build the game's backends in the setup's
// data_dir (in memory when it is empty). The local
// accounts complete each request on the next frame, so that headless runs
// repeat exactly, unless `accounts_complete_when_done` (the real device):
// then a completion arrives as soon as its work is done, never holding up a
// frame.
void add_backends(EngineSetup& setup, bool accounts_complete_when_done = false);

}  // namespace pm::app
