// Accounts on the game server. Each request is one web call; poll() hands
// the finished ones to their callers in the order they were made, and only
// there does the current user change. A log-in's token is stored with the
// user, so the next launch starts logged in; that launch asks the server
// once whether the session still holds, and forgets it if the server says no
// (expired, logged out elsewhere, account deleted).
#include <deque>
#include <nlohmann/json.hpp>

#include "backends/remote_session.h"

namespace pm {

namespace {

constexpr const char* kNotLoggedIn = "ログインしていません";

enum class Kind { sign_up, log_in, log_out, delete_account, check };

std::optional<AccountUser> user_from(const nlohmann::json& j) {
  if (!j.is_object() || !j.contains("user") || !j["user"].is_object()) return std::nullopt;
  const auto& u = j["user"];
  if (!u.contains("id") || !u["id"].is_string() || !u.contains("name") || !u["name"].is_string()) return std::nullopt;
  return AccountUser{u["id"].get<std::string>(), u["name"].get<std::string>()};
}

class RemoteAccounts final : public AccountBackend {
 public:
  explicit RemoteAccounts(std::shared_ptr<RemoteSession> session) : session_(std::move(session)) {
    if (session_->logged_in()) push(Kind::check, session_->call("GET", "/v1/me"), nullptr);
  }

  void log_in(const std::string& user_name, const std::string& password, AccountDone done) override {
    nlohmann::json body = {{"name", user_name}, {"password", password}};
    push(Kind::log_in, session_->call("POST", "/v1/sessions", dump(body), false), std::move(done));
  }

  void sign_up(NewAccount account, AccountDone done) override {
    nlohmann::json body = {{"name", account.user_name}, {"password", account.password}};
    push(Kind::sign_up, session_->call("POST", "/v1/accounts", dump(body), false), std::move(done));
  }

  void log_out(AccountDone done) override {
    if (!session_->logged_in()) {
      push(Kind::log_out, nullptr, std::move(done), AccountError{kNotLoggedIn});
      return;
    }
    push(Kind::log_out, session_->call("DELETE", "/v1/sessions/current"), std::move(done));
  }

  void delete_account(AccountDone done) override {
    if (!session_->logged_in()) {
      push(Kind::delete_account, nullptr, std::move(done), AccountError{kNotLoggedIn});
      return;
    }
    push(Kind::delete_account, session_->call("DELETE", "/v1/me"), std::move(done));
  }

  std::optional<AccountUser> current_user() const override { return session_->user(); }

  void poll() override {
    while (!pending_.empty()) {
      Pending& p = pending_.front();
      if (p.request && !p.request->done()) break;
      Pending done = std::move(p);
      pending_.pop_front();
      std::optional<AccountError> error = done.refused;
      if (!error) error = finish(done);
      if (done.done) done.done(error);
    }
  }

  void drop_pending() override {
    for (Pending& p : pending_) p.done = nullptr;
  }

 private:
  struct Pending {
    Kind kind;
    std::shared_ptr<WebRequest> request;
    AccountDone done;
    std::optional<AccountError> refused;
    std::string token;  // the session the request was made with
  };

  static std::string dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

  void push(Kind kind, std::shared_ptr<WebRequest> request, AccountDone done,
            std::optional<AccountError> refused = std::nullopt) {
    pending_.push_back({kind, std::move(request), std::move(done), std::move(refused), session_->token()});
  }

  // Applies a finished request; the error for its caller, if any.
  std::optional<AccountError> finish(const Pending& p) {
    const WebRequest& r = *p.request;
    const bool ok = r.error().empty();
    // A later log-in or log-out has moved the session on: this one's word on the old one does not count.
    const bool same_session = p.token == session_->token();
    switch (p.kind) {
      case Kind::sign_up:
        if (ok) return std::nullopt;
        break;
      case Kind::log_in: {
        if (!ok) break;
        auto j = nlohmann::json::parse(r.body(), nullptr, false);
        auto user = user_from(j);
        const bool has_token = j.is_object() && j.contains("token") && j["token"].is_string();
        if (!user || !has_token) return AccountError{"サーバーから正しい応答がありません"};
        session_->set(j["token"].get<std::string>(), *user);
        return std::nullopt;
      }
      case Kind::log_out:
        // 401: the server had already ended the session; the device lets it go too.
        if (ok || r.status() == 401) {
          if (same_session) session_->clear();
          return std::nullopt;
        }
        break;
      case Kind::delete_account:
        if (ok) {
          if (same_session) session_->clear();
          return std::nullopt;
        }
        // 401: the session is over, so the account could not be deleted
        // with it; the device lets the session go and says so.
        if (r.status() == 401 && same_session) session_->clear();
        break;
      case Kind::check:
        if (r.status() == 401 && same_session) {
          session_->log("accounts: the stored session is no longer valid; logged out");
          session_->clear();
        } else if (ok && same_session) {
          if (auto user = user_from(nlohmann::json::parse(r.body(), nullptr, false));
              user && session_->user() && user->name != session_->user()->name)
            session_->set(session_->token(), *user);
        } else if (!ok && r.status() != 401) {
          session_->log("accounts: the session could not be checked: " + r.error());
        }
        return std::nullopt;
    }
    if (r.status() == 0 || r.status() >= 500) session_->log("accounts: the server did not answer: " + r.error());
    return AccountError{RemoteSession::failure_text(r)};
  }

  std::shared_ptr<RemoteSession> session_;
  std::deque<Pending> pending_;
};

}  // namespace

std::unique_ptr<AccountBackend> make_remote_accounts(std::shared_ptr<RemoteSession> session) {
  return std::make_unique<RemoteAccounts>(std::move(session));
}

}  // namespace pm
