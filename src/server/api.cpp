/*
 * Answers the game server's HTTP requests: handle() runs route(), which picks a handler by path
 * and method, and turns whatever is thrown on the way into an error reply. Refusals are named by a
 * short code, and error_reply() looks up its status and player message in one table. Password
 * hashing goes through a queue that limits how many run at once, while sweep() stands apart from
 * requests and deletes rows that have run out.
 */
#include "server/api.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <thread>

#include "server/api_errors.h"
#include "server/database.h"
#include "server/secrets.h"

namespace pm::server {

namespace {

struct ErrorText {
  const char* code;
  int status;
  const char* message;  // shown to the player after "…に失敗: "
};

// Every error the API gives; docs/server-api.md has the same table.
constexpr ErrorText kErrors[] = {
    {"bad_request", 400, "リクエストの形式が正しくありません"},
    {"name_required", 400, "ユーザー名を入力してください"},
    {"password_required", 400, "パスワードを入力してください"},
    {"invalid_name", 400, "ユーザー名に使えない文字が含まれています"},
    {"name_spaces", 400, "ユーザー名の前後に空白は使えません"},
    {"name_too_long", 400, "ユーザー名が長すぎます（半角64文字、全角21文字まで）"},
    {"password_too_short", 400, "パスワードは半角8文字以上にしてください"},
    {"password_too_long", 400, "パスワードが長すぎます"},
    {"invalid_score", 400, "スコアが正しくありません"},
    {"invalid_board", 400, "ランキングの番号が正しくありません"},
    {"invalid_replay", 400, "リプレイの形式が正しくありません"},
    {"wrong_credentials", 401, "ユーザー名またはパスワードが違います"},
    {"unauthorized", 401, "ログインしていません"},
    {"origin_not_allowed", 403, "このページからは使えません"},
    {"not_found", 404, "見つかりません"},
    {"method_not_allowed", 405, "この操作はできません"},
    {"name_taken", 409, "このユーザー名はすでに使われています"},
    {"request_timeout", 408, "通信に時間がかかりすぎました。もう一度お試しください"},
    {"payload_too_large", 413, "リクエストが大きすぎます"},
    {"unsupported_media_type", 415, "リクエストの形式が正しくありません（JSONで送ってください）"},
    {"headers_too_large", 431, "リクエストが大きすぎます"},
    {"too_many_connections", 429, "接続が多すぎます。しばらくしてからもう一度お試しください"},
    {"locked", 429, "ログインの失敗が続いたため、しばらくログインできません。15分後にもう一度お試しください"},
    {"rate_limited", 429, "リクエストが多すぎます。しばらくしてからもう一度お試しください"},
    {"replays_waiting", 429, "確認待ちのリプレイが多すぎます。しばらくしてからもう一度お試しください"},
    {"internal", 500, "サーバーでエラーが起きました"},
    {"not_implemented", 501, "この操作はできません"},
    {"unavailable", 503, "サーバーが一時的に使えません。しばらくしてからもう一度お試しください"},
};

// The whole text must be a number: "12" gives 12, while "", "12a" and "-1" give nothing. More than
// nine characters are refused even when they are leading zeros.
std::optional<int> board_number(const std::string& text) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || text.size() > 9) return std::nullopt;
  return value;
}

}  // namespace

namespace {
// Thrown when no hash worker came free in time: the request is answered 503
// at once rather than after the client has given up.
struct HashQueueFull : std::runtime_error {
  HashQueueFull() : std::runtime_error("every password hash worker stayed busy") {}
};
}  // namespace

// Invalid UTF-8 in a string is written as the replacement character; with the library's default
// handler dump() would throw instead.
ApiReply json_reply(int status, const nlohmann::json& body) {
  ApiReply reply;
  reply.status = status;
  reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return reply;
}

// Parsing is told not to throw, so malformed text comes back as discarded. Arrays and bare values
// are refused too, which lets callers look up members by key.
std::optional<nlohmann::json> json_object(const std::string& body) {
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// A missing member and one of another type look the same to the caller; the type check comes first
// because get() would throw on a number or null.
std::optional<std::string> string_member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// An unknown code falls back to "internal". That entry must stay in kErrors, since the fallback
// calls this function again and ends only by finding it.
ApiReply error_reply(const std::string& code) {
  for (const ErrorText& e : kErrors) {
    if (code != e.code) continue;
    ApiReply reply = json_reply(e.status, {{"error", {{"code", e.code}, {"message", e.message}}}});
    reply.error_code = e.code;
    if (e.status == 429) reply.headers.emplace_back("Retry-After", "60");
    return reply;
  }
  return error_reply("internal");
}

// The later initialisers read settings_, not the parameter, which has been moved from by then;
// settings_ must therefore be declared before clock_ and hashing_. A queue given in the settings
// is used as it is. Otherwise the worker count comes from the settings or the processor, at least
// 1, since hardware_concurrency() may return 0.
Api::Api(Database& db, ApiSettings settings)
    : db_(db),
      settings_(std::move(settings)),
      clock_(settings_.time_zone),
      hashing_(settings_.hash_queue ? settings_.hash_queue
                                    : std::make_shared<HashQueue>(
                                          settings_.hash_workers > 0
                                              ? settings_.hash_workers
                                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))) {
  init_secrets();
  // The token is not kept, so no known password matches this hash.
  dummy_hash_ = hash_password(new_token());
}

Api::~Api() = default;

namespace {
// Requests that may run twice with the same outcome: reads, and a score
// submit (an equal or lower score changes nothing).
bool retry_safe(const ApiRequest& r) {
  // Other writes are left out because a connection lost in mid-request does not tell whether the
  // first run took effect.
  return r.method == "GET" || (r.method == "POST" && r.path.starts_with("/v1/boards/") && r.path.ends_with("/scores"));
}
}  // namespace

// The loop runs at most twice. A database error with no SQLSTATE, or one of class 08 or 57,
// becomes 503, for example 57P01 when the server shuts down; others, such as the unique violation
// 23505, become 500. HashQueueFull must be caught before std::exception, which it derives from.
ApiReply Api::handle(const ApiRequest& request) {
  for (int attempt = 1;; ++attempt) {
    try {
      return route(request);
    } catch (const DbError& e) {
      // A connection lost to a database restart is reset when it is next
      // leased: a request that is safe to repeat gets one more try.
      if (attempt == 1 && e.connection_lost() && retry_safe(request)) continue;
      // A constraint the code did not expect is a fault of ours; anything
      // else is the database being away.
      ApiReply reply = error_reply(e.sqlstate().empty() || e.sqlstate().rfind("08", 0) == 0 ||
                                           e.sqlstate().rfind("57", 0) == 0
                                       ? "unavailable"
                                       : "internal");
      // The body is already built, so the detail reaches only error_code and not the player. Code
      // that compares error_code must expect this suffix.
      reply.error_code += std::string(" (") + e.what() + ")";
      return reply;
    } catch (const HashQueueFull& e) {
      ApiReply reply = error_reply("unavailable");
      reply.error_code += std::string(" (") + e.what() + ")";
      reply.headers.emplace_back("Retry-After", "5");
      return reply;
    } catch (const std::exception& e) {
      ApiReply reply = error_reply("internal");
      reply.error_code += std::string(" (") + e.what() + ")";
      return reply;
    }
  }
}

// "application/json", with or without parameters, in any case.
bool is_json(const std::string& content_type) {
  // Without a ';' find() gives npos and substr() takes the whole text. "Application/JSON ;
  // charset=utf-8" is cut, trimmed and lowered to "application/json".
  std::string type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type == "application/json";
}

// A known path with the wrong method gives 405, an unknown path 404.
ApiReply Api::route(const ApiRequest& r) {
  const std::string& p = r.path;
  auto only = [&](const char* method) { return r.method == method; };
  if (p == "/test.php") {
    if (!only("GET")) return error_reply("method_not_allowed");
    ApiReply reply;
    reply.body = clock_.now_text();
    reply.content_type = "text/plain; charset=utf-8";
    return reply;
  }
  if (p == "/healthz") return only("GET") ? health() : error_reply("method_not_allowed");
  if (p == "/v1/accounts") return only("POST") ? sign_up(r) : error_reply("method_not_allowed");
  if (p == "/v1/sessions") return only("POST") ? log_in(r) : error_reply("method_not_allowed");
  if (p == "/v1/sessions/current") return only("DELETE") ? log_out(r) : error_reply("method_not_allowed");
  if (p == "/v1/me") {
    if (only("GET")) return me(r);
    if (only("DELETE")) return delete_me(r);
    return error_reply("method_not_allowed");
  }
  constexpr std::string_view kBoards = "/v1/boards/";
  if (p.rfind(kBoards, 0) == 0) {
    std::string rest = p.substr(kBoards.size());
    // For "/v1/boards/12/scores" rest is "12/scores", cut to "12". A bare "/scores" is exactly 7
    // long and stays whole, so it ends as not_found below.
    const bool scores = rest.size() > 7 && rest.ends_with("/scores");
    if (scores) rest.resize(rest.size() - 7);
    std::optional<int> board = board_number(rest);
    // "abc" is a bad board number (400), but "12/x" is a path that does not exist (404).
    if (!board) return error_reply(rest.find('/') == std::string::npos ? "invalid_board" : "not_found");
    if (scores) return only("POST") ? submit_score(r, *board) : error_reply("method_not_allowed");
    return only("GET") ? read_board(r, *board) : error_reply("method_not_allowed");
  }
  return error_reply("not_found");
}

// Runs a real query, so "ok" means that the database answered. Database errors are caught here and
// not in handle(), because the 503 body reports the database's state instead of the usual error
// object.
ApiReply Api::health() {
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      auto c = db_.lease();
      c->exec("SELECT 1");
      return json_reply(200, {{"status", "ok"}, {"database", "ok"}});
    } catch (const DbError& e) {
      if (attempt == 1 && e.connection_lost()) continue;  // as handle() does for reads
    }
  }
  ApiReply reply = json_reply(503, {{"status", "unavailable"}, {"database", "unreachable"}});
  reply.error_code = "unavailable";
  return reply;
}

// Waits up to hash_wait for a place in the queue and throws when none came, which handle() answers
// with 503. The turn is made only after take() succeeded and lasts until the hash is done.
std::string Api::hash_limited(const std::string& password) {
  if (!hashing_->take(settings_.hash_wait)) throw HashQueueFull();
  HashQueue::Turn turn(*hashing_);
  return hash_password(password);
}

// Shares the queue with hash_limited(), so checking and making hashes count against the same
// limit.
bool Api::verify_limited(const std::string& hash, const std::string& password) {
  if (!hashing_->take(settings_.hash_wait)) throw HashQueueFull();
  HashQueue::Turn turn(*hashing_);
  return verify_password(hash, password);
}

// Nothing is caught here, so a database error goes to the caller and the deletes after it do not
// run. The windows are passed as text and read as seconds: with a failure window of 900, a failure
// from 901 seconds ago goes, and an address lock that ended at 12:00 stays until 12:15.
void Api::sweep() {
  auto c = db_.lease();
  c->exec("DELETE FROM sessions WHERE expires_at <= now()");
  c->exec("DELETE FROM login_failures WHERE at < now() - make_interval(secs => $1)",
          {std::to_string(settings_.failure_window.count())});
  c->exec("DELETE FROM login_locks WHERE locked_until <= now()");
  // A lock is kept a window longer: until then it marks where its address counts afresh.
  c->exec("DELETE FROM login_address_locks WHERE locked_until <= now() - make_interval(secs => $1)",
          {std::to_string(settings_.failure_window.count())});
  c->exec("DELETE FROM address_attempts WHERE at <= now() - make_interval(secs => $1)",
          {std::to_string(settings_.address_window.count())});
  // Refused replays are kept a week for a look; verified ones stay (as
  // digests) so that a win sent again never counts twice.
  c->exec("DELETE FROM replay_queue WHERE state = 'refused' AND done_at < now() - interval '7 days'");
}

}  // namespace pm::server
