// What the remote accounts and leaderboard share: the server's address, the
// session (token and user, kept in the settings store) and the way a request
// is made and its failure put into words.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "backends/accounts.h"
#include "backends/remote_backends.h"
#include "platform/web_transport.h"

namespace pm {

class RemoteSession {
 public:
  explicit RemoteSession(RemoteSetup setup);

  const std::optional<AccountUser>& user() const { return user_; }
  const std::string& token() const { return token_; }
  bool logged_in() const { return !token_.empty(); }
  // Both are stored at once.
  void set(std::string token, AccountUser user);
  void clear();

  // A request to `path` on the server; `json` is the body ("" for none). The
  // token goes along when there is one and `with_token` says so.
  std::shared_ptr<WebRequest> call(const std::string& method, const std::string& path, const std::string& json = "",
                                   bool with_token = true);

  // What a failed request means for the player: the server's own message
  // when it sent one, otherwise what became of the connection.
  static std::string failure_text(const WebRequest& request);

  void log(const std::string& line) const {
    if (setup_.log) setup_.log(line);
  }
  double now() const { return setup_.clock ? setup_.clock() : 0; }
  SettingsStore& store() { return *setup_.store; }
  // Saves the store; a failure is logged and the writes stay staged.
  void save();
  const RemoteSetup& setup() const { return setup_; }

 private:
  void load();

  RemoteSetup setup_;
  std::string token_;
  std::optional<AccountUser> user_;
};

}  // namespace pm
