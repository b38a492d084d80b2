// The game server's accounts and leaderboard (src/server, docs/server-api.md),
// chosen when the `backend_address` setting is an http or https address.
// Both go through the engine's web transport (libcurl on a worker thread,
// with the date request's timeouts and size cap), so no frame waits on the
// network; their completions run from poll() on the main thread.
//
// The session token and the scores still to be sent are kept in the settings
// store, so a new launch stays logged in and a score made offline is sent on a
// later launch. A server that is down or slow costs the request, never a stored
// value: the failure reaches the player as the account screens' texts.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "backends/accounts.h"
#include "backends/leaderboard.h"

namespace pm {

class SettingsStore;
class WebTransport;

struct RemoteSetup {
  std::string address;  // "https://host:port", the server's base address
  WebTransport* web = nullptr;
  SettingsStore* store = nullptr;
  // Diagnostics (never a password or a token); may be empty.
  std::function<void(const std::string&)> log;
  // Seconds on the engine's clock; spaces out retries of a score that failed to send.
  std::function<double()> clock;
  // Shows the ranking panel for a board (the remote leaderboard's ranking view).
  std::function<void(int board)> show_ranking;
};

struct RemoteBackends {
  std::unique_ptr<AccountBackend> accounts;
  std::unique_ptr<Leaderboard> leaderboard;
};

// Whether a `backend_address` names a server (http:// or https://) rather
// than the local stand-in.
bool is_remote_address(const std::string& address);

RemoteBackends make_remote_backends(RemoteSetup setup);

// Settings store keys of the remote backends.
inline constexpr const char* kSessionKey = "backend_session";
inline constexpr const char* kScoresKey = "backend_scores";
inline constexpr const char* kWinReplaysKey = "backend_win_replays";

// What one score send may carry of the wins' replays (the server takes a
// submit of up to 64 KiB), and how many (and bytes of them) are kept while
// they cannot be sent.
inline constexpr std::size_t kSubmitReplayBytes = 60 * 1024;
inline constexpr std::size_t kKeptWinReplays = 64;
inline constexpr std::size_t kKeptWinReplayBytes = 512 * 1024;

}  // namespace pm
