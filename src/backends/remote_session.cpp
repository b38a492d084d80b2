/*
 * Holds one login in memory, mirrors it in the settings store and turns it into requests to the
 * server. Construction trims the address and then restores a stored login; set and clear change
 * both copies and save at once, so the header that call adds follows the current token. When a
 * request fails, failure_text picks the sentence the player reads.
 */
#include "backends/remote_session.h"

#include <nlohmann/json.hpp>

#include "storage/settings_store.h"

namespace pm {

namespace {
constexpr const char* kNoConnection = "サーバーに接続できません。通信状況を確認してください";
constexpr const char* kBadReply = "サーバーから正しい応答がありません";

std::string text_of(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

bool is_remote_address(const std::string& address) {
  return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// Trailing slashes go first, because call puts a path such as "/v1/boards/3/scores" straight after
// the address and load compares the address with the stored one.
RemoteSession::RemoteSession(RemoteSetup setup) : setup_(std::move(setup)) {
  while (!setup_.address.empty() && setup_.address.back() == '/') setup_.address.pop_back();
  load();
}

// The session belongs to the server it came from: another address starts logged out.
void RemoteSession::load() {
  // With exceptions off, missing or damaged text parses to a non-object, which leaves the player
  // logged out.
  auto j = nlohmann::json::parse(setup_.store->get_text(kSessionKey, ""), nullptr, false);
  if (!j.is_object()) return;
  if (text_of(j, "server") != setup_.address) return;
  const std::string token = text_of(j, "token");
  const std::string id = text_of(j, "id"), name = text_of(j, "name");
  // A name may be empty, but a login without a token or an id is dropped whole.
  if (token.empty() || id.empty()) return;
  token_ = token;
  user_ = AccountUser{id, name};
}

void RemoteSession::set(std::string token, AccountUser user) {
  token_ = std::move(token);
  user_ = std::move(user);
  nlohmann::json j = {{"server", setup_.address}, {"token", token_}, {"id", user_->id}, {"name", user_->name}};
  setup_.store->set_text(kSessionKey, j.dump());
  save();
}

void RemoteSession::clear() {
  token_.clear();
  user_.reset();
  setup_.store->remove(kSessionKey);
  save();
}

void RemoteSession::save() {
  std::string error;
  if (!setup_.store->save(&error)) log("accounts: the session could not be stored: " + error);
}

std::shared_ptr<WebRequest> RemoteSession::call(const std::string& method, const std::string& path,
                                                const std::string& json, bool with_token) {
  WebCall c;
  c.method = method;
  c.url = setup_.address + path;
  c.body = json;
  c.headers.push_back("Accept: application/json");
  if (!json.empty()) c.headers.push_back("Content-Type: application/json");
  if (with_token && !token_.empty()) c.headers.push_back("Authorization: Bearer " + token_);
  return setup_.web->send(std::move(c));
}

std::string RemoteSession::failure_text(const WebRequest& request) {
  // Status 0 is taken as no answer at all; any other status goes on to look for {"error":
  // {"message": ...}} in the body.
  if (request.status() == 0) return kNoConnection;
  auto j = nlohmann::json::parse(request.body(), nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_object()) {
    const std::string message = text_of(j["error"], "message");
    if (!message.empty()) return message;
  }
  return kBadReply;
}

}  // namespace pm
