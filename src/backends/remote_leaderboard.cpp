// The leaderboard on the game server. The player's score for a board is
// kept in the settings store together with the last score the server
// acknowledged; whenever they differ and a session exists, the score is sent.
// A failed send is tried again after kRetrySeconds and on every later launch,
// so a score made offline is not lost. The server keeps each player's best,
// so sending one score twice changes nothing there.
//
// A ranking read waits for a send to the same board that is under way, so
// the panel shows the score that was just sent.
#include <cmath>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>

#include "backends/remote_session.h"
#include "engine/text_format.h"
#include "storage/settings_store.h"

namespace pm {

std::unique_ptr<AccountBackend> make_remote_accounts(std::shared_ptr<RemoteSession> session);

namespace {

constexpr double kRetrySeconds = 30;

std::optional<double> number_of(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// "2026-01-01T12:00:00Z" as the server writes it; the epoch when it is not that.
DateTime utc_time(const nlohmann::json& j) {
  auto it = j.find("reached_at");
  if (it == j.end() || !it->is_string()) return DateTime();
  return parse_date_time(it->get<std::string>()).value_or(DateTime());
}

std::optional<RankingRow> row_from(const nlohmann::json& e) {
  if (!e.is_object()) return std::nullopt;
  auto rank = number_of(e, "rank");
  auto score = number_of(e, "score");
  auto name = e.find("name");
  if (!rank || !score || name == e.end() || !name->is_string()) return std::nullopt;
  RankingRow row;
  row.rank = static_cast<int>(*rank);
  row.score = *score;
  row.name = name->get<std::string>();
  row.at = utc_time(e);
  auto mine = e.find("mine");
  row.mine = mine != e.end() && mine->is_boolean() && mine->get<bool>();
  return row;
}

class RemoteLeaderboard final : public Leaderboard {
 public:
  explicit RemoteLeaderboard(std::shared_ptr<RemoteSession> session) : session_(std::move(session)) { load(); }

  void report_score_and_show(double score, int board) override {
    keep_score(score, board);
    if (session_->setup().show_ranking) session_->setup().show_ranking(board);
  }

  void keep_score(double score, int board) override {
    if (!std::isfinite(score)) return;
    Board& b = boards_[board];
    if (b.wanted != score) {
      b.wanted = score;
      b.retry_at = 0;  // a new score is worth trying at once
      store();
    }
    try_send(board, b);
  }

  void read_ranking(int board, std::size_t count, RankingDone done) override {
    reads_.push_back({board, count, std::move(done), nullptr});
    start_reads();
  }

  void poll() override {
    for (auto& [board, b] : boards_) {
      if (b.sending && b.sending->done()) finish_send(board, b);
      try_send(board, b);
    }
    start_reads();
    while (!reads_.empty() && reads_.front().request && reads_.front().request->done()) {
      Read r = std::move(reads_.front());
      reads_.pop_front();
      finish_read(r);
    }
  }

 private:
  struct Board {
    std::optional<double> wanted;  // the player's score now
    std::optional<double> sent;    // the last one the server took
    std::shared_ptr<WebRequest> sending;
    double sending_score = 0;
    double retry_at = 0;
  };
  struct Read {
    int board;
    std::size_t count;
    RankingDone done;
    std::shared_ptr<WebRequest> request;
  };

  void load() {
    auto j = nlohmann::json::parse(session_->store().get_text(kScoresKey, ""), nullptr, false);
    if (!j.is_object()) return;
    for (auto& [key, value] : j.items()) {
      auto board = parse_int(key);
      if (!board || !value.is_object()) continue;
      Board& b = boards_[*board];
      b.wanted = number_of(value, "wanted");
      b.sent = number_of(value, "sent");
    }
  }

  void store() {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [board, b] : boards_) {
      nlohmann::json entry = nlohmann::json::object();
      if (b.wanted) entry["wanted"] = *b.wanted;
      if (b.sent) entry["sent"] = *b.sent;
      j[std::to_string(board)] = entry;
    }
    session_->store().set_text(kScoresKey, j.dump());
    session_->save();
  }

  void try_send(int board, Board& b) {
    if (b.sending || !b.wanted || b.wanted == b.sent || !session_->logged_in()) return;
    if (session_->now() < b.retry_at) return;
    b.sending_score = *b.wanted;
    nlohmann::json body = {{"score", b.sending_score}};
    b.sending = session_->call("POST", "/v1/boards/" + std::to_string(board) + "/scores", body.dump());
  }

  void finish_send(int board, Board& b) {
    std::shared_ptr<WebRequest> r = std::move(b.sending);
    if (r->error().empty()) {
      b.sent = b.sending_score;
      store();
      return;
    }
    b.retry_at = session_->now() + kRetrySeconds;
    session_->log("leaderboard: the score " + format_number(static_cast<float>(b.sending_score)) + " for board " +
                  std::to_string(board) + " was not sent (kept for later): " + r->error());
  }

  void start_reads() {
    for (Read& r : reads_) {
      if (r.request) continue;
      auto it = boards_.find(r.board);
      if (it != boards_.end() && it->second.sending) continue;
      r.request = session_->call("GET", "/v1/boards/" + std::to_string(r.board) + "?top=" + std::to_string(r.count));
    }
  }

  void finish_read(Read& r) {
    if (!r.done) return;
    Ranking ranking;
    if (!r.request->error().empty()) {
      r.done(ranking, r.request->error());
      return;
    }
    auto j = nlohmann::json::parse(r.request->body(), nullptr, false);
    if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) {
      r.done(ranking, "the board's reply is not a ranking");
      return;
    }
    for (const auto& e : j["entries"])
      if (auto row = row_from(e)) ranking.rows.push_back(*row);
    if (j.contains("me")) ranking.mine = row_from(j["me"]);
    r.done(ranking, "");
  }

  std::shared_ptr<RemoteSession> session_;
  std::map<int, Board> boards_;
  std::deque<Read> reads_;
};

}  // namespace

RemoteBackends make_remote_backends(RemoteSetup setup) {
  auto session = std::make_shared<RemoteSession>(std::move(setup));
  RemoteBackends out;
  out.accounts = make_remote_accounts(session);
  out.leaderboard = std::make_unique<RemoteLeaderboard>(session);
  return out;
}

}  // namespace pm
