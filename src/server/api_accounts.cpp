// Sign-up, log-in, log-out, the current user and account deletion.
//
// A log-in for a name nobody has and a log-in with a wrong password take the
// same steps (one Argon2id check, one failure recorded against the name's key)
// and give the same reply, so neither the text nor the time tells whether a
// name is taken. Lock-outs are kept by name key for the same reason.
#include <sodium.h>

#include <thread>

#include "server/api.h"
#include "server/api_errors.h"
#include "server/database.h"
#include "server/names.h"
#include "server/secrets.h"

namespace pm::server {

namespace {

// Overwrites a password held in a std::string once it is used.
struct Wiped {
  std::string text;
  ~Wiped() {
    if (!text.empty()) sodium_memzero(text.data(), text.size());
  }
};

// The name and password a sign-up or a log-in carries; false unless the body
// is a JSON object holding both as strings.
bool read_credentials(const ApiRequest& r, std::string& name, Wiped& password) {
  auto body = json_object(r.body);
  if (!body) return false;
  auto given_name = string_member(*body, "name");
  auto given_password = string_member(*body, "password");
  if (!given_name || !given_password) return false;
  name = std::move(*given_name);
  password.text = std::move(*given_password);
  return true;
}

const char* name_error(NameProblem p) {
  switch (p) {
    case NameProblem::none: return nullptr;
    case NameProblem::empty: return "name_required";
    case NameProblem::too_long: return "name_too_long";
    case NameProblem::outer_space: return "name_spaces";
    case NameProblem::not_utf8:
    case NameProblem::forbidden_character:
    case NameProblem::empty_key: return "invalid_name";
  }
  return "invalid_name";
}

nlohmann::json user_json(long long id, const std::string& name) { return {{"id", std::to_string(id)}, {"name", name}}; }

}  // namespace

bool Api::within_address_limit(Connection& c, const std::string& address) {
  // Two statements, each committed on its own: the count sees this attempt
  // and every one committed before it, so of concurrent attempts on any
  // number of processes no more than the limit get through.
  c.exec("INSERT INTO address_attempts (address) VALUES ($1)", {address});
  Rows recent = c.exec(
      "SELECT count(*) FROM (SELECT 1 FROM address_attempts WHERE address = $1 "
      "AND at > now() - make_interval(secs => $2) LIMIT $3) AS recent",
      {address, std::to_string(settings_.address_window.count()), std::to_string(settings_.address_limit + 1)});
  return recent.integer(0, 0) <= settings_.address_limit;
}

std::optional<Api::Caller> Api::caller(Connection& c, const ApiRequest& r) {
  constexpr std::string_view kBearer = "Bearer ";
  if (r.authorization.size() <= kBearer.size() || r.authorization.compare(0, kBearer.size(), kBearer) != 0)
    return std::nullopt;
  const std::string token = r.authorization.substr(kBearer.size());
  if (!looks_like_token(token)) return std::nullopt;
  Rows rows = c.exec(
      "SELECT a.id, a.name FROM sessions s JOIN accounts a ON a.id = s.account_id "
      "WHERE s.token_hash = $1 AND s.expires_at > now()",
      {token_digest(token)});
  if (rows.empty()) return std::nullopt;
  return Caller{rows.integer(0, 0), rows.text(0, 1)};
}

ApiReply Api::sign_up(const ApiRequest& r) {
  if (!is_json(r.content_type)) return error_reply("unsupported_media_type");
  std::string name;
  Wiped password;
  if (!read_credentials(r, name, password)) return error_reply("bad_request");
  if (const char* e = name_error(check_name(name))) return error_reply(e);
  if (password.text.empty()) return error_reply("password_required");
  if (password.text.size() < kMinPasswordBytes) return error_reply("password_too_short");
  if (password.text.size() > kMaxPasswordBytes) return error_reply("password_too_long");
  const std::string key = *name_key(name);
  {
    auto c = db_.lease();
    if (!within_address_limit(*c, r.client_address)) return error_reply("rate_limited");
    // A taken name costs no hash.
    if (!c->exec("SELECT 1 FROM accounts WHERE name_key = $1", {key}).empty()) return error_reply("name_taken");
  }
  // No connection is held while hashing.
  const std::string hash = hash_limited(password.text);
  auto c = db_.lease();
  // The unique key decides a race: of two sign-ups of one name exactly one inserts.
  Rows added = c->exec(
      "INSERT INTO accounts (name, name_key, password_hash) VALUES ($1, $2, $3) "
      "ON CONFLICT (name_key) DO NOTHING RETURNING id",
      {name, key, hash});
  if (added.empty()) return error_reply("name_taken");
  return json_reply(201, {{"user", user_json(added.integer(0, 0), name)}});
}

ApiReply Api::log_in(const ApiRequest& r) {
  if (!is_json(r.content_type)) return error_reply("unsupported_media_type");
  std::string name;
  Wiped password;
  if (!read_credentials(r, name, password)) return error_reply("bad_request");
  if (name.empty()) return error_reply("name_required");
  if (password.text.empty()) return error_reply("password_required");
  if (password.text.size() > kMaxPasswordBytes) return error_reply("password_too_long");
  // A name that could never have been signed up is simply unknown (one key
  // for all of them, which no real name folds to).
  const std::string key = check_name(name) == NameProblem::none ? *name_key(name) : std::string("\x01invalid");

  long long id = 0;
  std::string stored_name, hash = dummy_hash_;
  const std::string window = std::to_string(settings_.failure_window.count());
  const std::string& address = r.client_address;
  bool slowed = false;
  {
    auto c = db_.lease();
    if (!within_address_limit(*c, address)) return error_reply("rate_limited");
    if (!c->exec("SELECT 1 FROM login_address_locks WHERE name_key = $1 AND address = $2 AND locked_until > now()",
                 {key, address})
             .empty())
      return error_reply("locked");
    Rows failures = c->exec(
        "SELECT count(*) FROM (SELECT 1 FROM login_failures WHERE name_key = $1 "
        "AND at > now() - make_interval(secs => $2) LIMIT $3) AS recent",
        {key, window, std::to_string(settings_.name_slow_after)});
    slowed = failures.integer(0, 0) >= settings_.name_slow_after;
    Rows found = c->exec("SELECT id, name, password_hash FROM accounts WHERE name_key = $1", {key});
    if (!found.empty()) {
      id = found.integer(0, 0);
      stored_name = found.text(0, 1);
      hash = found.text(0, 2);
    }
  }
  // No connection is held while waiting.
  if (slowed) std::this_thread::sleep_for(settings_.name_delay);
  const bool right = verify_limited(hash, password.text) && id != 0;

  auto c = db_.lease();
  if (!right) {
    in_transaction(*c, [&](Connection& t) {
      t.exec("INSERT INTO login_failures (name_key, address) VALUES ($1, $2)", {key, address});
      // An address whose lock is over counts afresh; its old failures still
      // count for the name.
      Rows n = t.exec(
          "SELECT count(*) FROM login_failures WHERE name_key = $1 AND address = $2 "
          "AND at > greatest(now() - make_interval(secs => $3), coalesce((SELECT locked_until FROM "
          "login_address_locks WHERE name_key = $1 AND address = $2), '-infinity'))",
          {key, address, window});
      if (n.integer(0, 0) >= settings_.max_failed_log_ins)
        t.exec(
            "INSERT INTO login_address_locks (name_key, address, locked_until) "
            "VALUES ($1, $2, now() + make_interval(secs => $3)) "
            "ON CONFLICT (name_key, address) DO UPDATE SET locked_until = EXCLUDED.locked_until",
            {key, address, std::to_string(settings_.lock_out.count())});
    });
    return error_reply("wrong_credentials");
  }
  const std::string token = new_token();
  Rows session = in_transaction(*c, [&](Connection& t) {
    t.exec("DELETE FROM login_failures WHERE name_key = $1 AND address = $2", {key, address});
    return t.exec(
        "INSERT INTO sessions (token_hash, account_id, expires_at) "
        "VALUES ($1, $2, now() + make_interval(secs => $3)) RETURNING to_char(expires_at AT TIME ZONE 'UTC', "
        "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')",
        {token_digest(token), std::to_string(id), std::to_string(settings_.session_lifetime.count())});
  });
  return json_reply(200, {{"token", token}, {"expires_at", session.text(0, 0)}, {"user", user_json(id, stored_name)}});
}

ApiReply Api::log_out(const ApiRequest& r) {
  auto c = db_.lease();
  if (!caller(*c, r)) return error_reply("unauthorized");
  const std::string token = r.authorization.substr(7);
  c->exec("DELETE FROM sessions WHERE token_hash = $1", {token_digest(token)});
  ApiReply reply;
  reply.status = 204;
  return reply;
}

ApiReply Api::me(const ApiRequest& r) {
  auto c = db_.lease();
  auto who = caller(*c, r);
  if (!who) return error_reply("unauthorized");
  return json_reply(200, {{"user", user_json(who->id, who->name)}});
}

ApiReply Api::delete_me(const ApiRequest& r) {
  auto c = db_.lease();
  auto who = caller(*c, r);
  if (!who) return error_reply("unauthorized");
  // Sessions and board rows go with the account (ON DELETE CASCADE).
  c->exec("DELETE FROM accounts WHERE id = $1", {std::to_string(who->id)});
  ApiReply reply;
  reply.status = 204;
  return reply;
}

}  // namespace pm::server
