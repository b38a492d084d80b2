// Boards: one row per player per board holding the best score. A higher
// score replaces it; an equal or lower one changes nothing, so sending the
// same score again (a retry after a lost reply) is harmless. Ties go to whoever
// reached the score first, by a sequence that every process shares.
// Reads walk the index (board, score DESC, reached_order).
#include <cmath>
#include <charconv>
#include <string_view>
#include <vector>

#include "server/api.h"
#include "server/api_errors.h"
#include "server/board_place.h"
#include "server/database.h"

namespace pm::server {

namespace {

constexpr int kDefaultTop = 10;
constexpr int kMaxTop = 100;
constexpr double kMaxScore = 1e12;
constexpr std::string_view kReplayHeader = "purumochi-replay ";

// A missing parameter means the default, while nullopt marks a bad one. "top=", "top=5x", 0 and
// 101 are all refused rather than clamped to the range.
std::optional<int> top_count(const std::map<std::string, std::string>& query) {
  auto it = query.find("top");
  if (it == query.end()) return kDefaultTop;
  int n = 0;
  auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), n);
  if (ec != std::errc() || end != it->second.data() + it->second.size() || n < 1 || n > kMaxTop) return std::nullopt;
  return n;
}

}  // namespace

// Gives the shortest text that reads back as the same double, whatever the locale: 0.1 becomes
// "0.1" and 1e12 becomes "1e+12". std::to_string would cut the value to six decimals.
std::string number_text(double v) {
  char out[32];
  auto [end, ec] = std::to_chars(out, out + sizeof out, v);
  return ec == std::errc() ? std::string(out, end) : std::string("0");
}

Rows board_place(Connection& c, const std::string& board, const std::string& account) {
  return c.exec(
      "SELECT s.score, (SELECT count(*) + 1 FROM scores o WHERE o.board = s.board AND "
      "(o.score > s.score OR (o.score = s.score AND o.reached_order < s.reached_order))) "
      "FROM scores s WHERE s.board = $1 AND s.account_id = $2",
      {board, account});
}

ApiReply Api::submit_score(const ApiRequest& r, int board) {
  if (!is_json(r.content_type)) return error_reply("unsupported_media_type");
  auto body = json_object(r.body);
  if (!body) return error_reply("bad_request");
  auto it = body->find("score");
  if (it == body->end() || !it->is_number()) return error_reply("invalid_score");
  const double score = it->get<double>();
  if (!std::isfinite(score) || score < 0 || score > kMaxScore) return error_reply("invalid_score");
  auto replays = body->find("replays");
  if (settings_.checked_boards.contains(board)) {
    std::vector<std::string> texts;
    if (replays != body->end()) {
      if (!replays->is_array() || replays->size() > static_cast<std::size_t>(settings_.max_replays_per_submit))
        return error_reply("invalid_replay");
      for (const auto& one : *replays) {
        if (!one.is_string() || !one.get_ref<const std::string&>().starts_with(kReplayHeader))
          return error_reply("invalid_replay");
        texts.push_back(one.get<std::string>());
      }
    }
    return submit_checked(r, board, score, texts);
  }

  // A board that keeps the best has nothing to do with replays: they are
  // let go unread, so a client that sends them to every board still works.
  auto c = db_.lease();
  auto who = caller(*c, r);
  if (!who) return error_reply("unauthorized");
  const std::string b = std::to_string(board), id = std::to_string(who->id);
  Rows improved = c->exec(
      "INSERT INTO scores (board, account_id, score) VALUES ($1, $2, $3) "
      "ON CONFLICT (board, account_id) DO UPDATE SET score = EXCLUDED.score, reached_at = EXCLUDED.reached_at, "
      "reached_order = EXCLUDED.reached_order WHERE EXCLUDED.score > scores.score RETURNING 1",
      {b, id, number_text(score)});
  Rows best = board_place(*c, b, id);
  return json_reply(200, {{"board", board},
                          {"best", best.number(0, 0)},
                          {"rank", best.integer(0, 1)},
                          {"improved", !improved.empty()}});
}

ApiReply Api::read_board(const ApiRequest& r, int board) {
  std::optional<int> top = top_count(r.query);
  // An unusable count is refused before a connection is taken.
  if (!top) return error_reply("bad_request");
  auto c = db_.lease();
  std::optional<Caller> who;
  // A token that does not hold only leaves out the caller's own rank.
  if (!r.authorization.empty()) who = caller(*c, r);
  const std::string b = std::to_string(board);
  // The sort order must agree with the rank subqueries, because the rank of each entry is simply
  // its index plus one. Equal scores therefore get different ranks, earliest first.
  Rows rows = c->exec(
      "SELECT a.name, s.score, to_char(s.reached_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
      "s.account_id FROM scores s JOIN accounts a ON a.id = s.account_id "
      "WHERE s.board = $1 ORDER BY s.score DESC, s.reached_order LIMIT $2",
      {b, std::to_string(*top)});
  // Made an array explicitly so that a board without scores is sent as [] and not as null.
  nlohmann::json entries = nlohmann::json::array();
  for (std::size_t i = 0; i < rows.size(); ++i)
    entries.push_back({{"rank", i + 1},
                       {"name", rows.text(i, 0)},
                       {"score", rows.number(i, 1)},
                       {"reached_at", rows.text(i, 2)},
                       {"mine", who && rows.integer(i, 3) == who->id}});
  // Stays null when there is no valid caller or the caller has no score on this board.
  nlohmann::json me = nullptr;
  if (who) {
    // Looked up apart from the list because the caller may stand below it: someone ranked 250th
    // still gets a rank when only the top 10 are read.
    Rows mine = c->exec(
        "SELECT s.score, (SELECT count(*) + 1 FROM scores o WHERE o.board = s.board AND "
        "(o.score > s.score OR (o.score = s.score AND o.reached_order < s.reached_order))), "
        "to_char(s.reached_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') "
        "FROM scores s WHERE s.board = $1 AND s.account_id = $2",
        {b, std::to_string(who->id)});
    if (!mine.empty())
      me = {{"rank", mine.integer(0, 1)},
            {"name", who->name},
            {"score", mine.number(0, 0)},
            {"reached_at", mine.text(0, 2)}};
  }
  return json_reply(200, {{"board", board}, {"entries", entries}, {"me", me}});
}

}  // namespace pm::server
