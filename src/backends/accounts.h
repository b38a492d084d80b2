// Player accounts on a mobile backend: sign up, log in, the user logged in on
// this device, log out, delete the account. Requests complete later: their completions run from
// poll(), which the engine calls once a frame on the main thread, once each
// and in the order the requests were made. Requests may overlap.
//
// The backend is an interface so that a remote service can take the place of
// the local one, which keeps its accounts in the player's data directory.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/date_time.h"
#include "engine/engine_service.h"

namespace pm {

// A failed request; `message` describes it for the player.
struct AccountError {
  std::string message;
};

struct AccountUser {
  std::string id;
  std::string name;
};

// What a sign-up asks for. The password is held only until the request has
// used it.
struct NewAccount {
  std::string user_name;
  std::string password;
};

// Called once, with no error on success.
using AccountDone = std::function<void(const std::optional<AccountError>& error)>;

class AccountBackend : public EngineService {
 public:
  ~AccountBackend() override = default;

  // After a successful log-in the current user is that user.
  virtual void log_in(const std::string& user_name, const std::string& password, AccountDone done) = 0;
  virtual void sign_up(NewAccount account, AccountDone done) = 0;
  // After a successful log-out there is no current user.
  virtual void log_out(AccountDone done) = 0;
  // Deletes the current user's account for good (on a server, with its
  // sessions and board rows); after success there is no current user and
  // the device keeps nothing of it.
  virtual void delete_account(AccountDone done) = 0;
  // The user logged in on this device, kept across runs; it changes only
  // when a log-in or log-out completes.
  virtual std::optional<AccountUser> current_user() const = 0;

  // Main thread, once a frame: runs the completions of finished requests.
  void poll() override = 0;
  // A new launch: completions not yet run are dropped (their callers are gone).
  // The work itself still finishes, and a log-in or log-out among it still
  // moves the current user when it would have been delivered, so the current
  // user always matches what the device has stored.
  virtual void drop_pending() = 0;
  void new_launch() override { drop_pending(); }
};

// The user's name, as the game reads it.
inline const std::string& user_name(const AccountUser& user) { return user.name; }

struct LocalAccountsSetup {
  // The accounts file; empty keeps the accounts in memory.
  std::filesystem::path file;
  // The backend's address and application credentials (settings). The local
  // backend needs none of them.
  std::string address, app_key, client_key;
  // The wall clock that failed log-ins are counted against; read on the main
  // thread when a request is made.
  std::function<DateTime()> clock;
  // Headless hosts: each poll first waits for the requests made before it,
  // so a completion always arrives on the frame after its request and runs
  // repeat exactly. Otherwise completions arrive when the work is done.
  bool complete_on_next_poll = false;
  // Diagnostics (never a password); may be empty.
  std::function<void(const std::string&)> log;
};

// The local backend: user names unique; passwords kept only as Argon2id
// hashes; after kMaxFailedLogIns failed log-ins to one account within
// kFailureWindow further log-ins to it are refused for kLockOut; the current
// user kept in the same file as a session. Passwords are never logged.
// A file that cannot be opened or read is left as it is: the reason is logged
// once and every request fails with a message saying so.
std::unique_ptr<AccountBackend> make_local_accounts(LocalAccountsSetup setup);

inline constexpr int kMaxFailedLogIns = 10;
inline constexpr TimeSpan kFailureWindow{15 * 60 * TimeSpan::kSecond};
inline constexpr TimeSpan kLockOut{15 * 60 * TimeSpan::kSecond};

}  // namespace pm
