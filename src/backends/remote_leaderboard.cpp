// The leaderboard on the game server. The player's score for a board is
// kept in the settings store together with the last score the server
// acknowledged; whenever they differ and a session exists, the score is sent.
// A failed send is tried again after kRetrySeconds and on every later launch,
// so a score made offline is not lost. The server keeps each player's best,
// so sending one score twice changes nothing there.
//
// A ranking read waits for a send to the same board that is under way, so
// the panel shows the score that was just sent.
//
// The replays of the visits' wins wait in the store too and go with the next
// sends, oldest first, as many as fit in one; the server counts a win on its
// board only once it has verified its replay. One it refuses as malformed or
// too large is let go (logged) rather than sent for ever.
#include <cmath>
#include <deque>
#include <limits>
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

  void keep_win_replay(int board, std::string replay) override {
    const std::size_t bytes = nlohmann::json(replay).dump().size();
    if (bytes > kSubmitReplayBytes) {
      session_->log("leaderboard: the replay of a win is too large to send (" + std::to_string(bytes) +
                    " bytes); the board will not count it");
      return;
    }
    Board& b = boards_[board];
    b.replays.push_back(std::move(replay));
    auto kept_bytes = [&b] {
      std::size_t n = 0;
      for (const std::string& r : b.replays) n += r.size();
      return n;
    };
    // The one under way, if any, is never let go here: its reply lets it go.
    while (b.replays.size() > b.sending_replays + 1 &&
           (b.replays.size() > kKeptWinReplays || kept_bytes() > kKeptWinReplayBytes)) {
      session_->log("leaderboard: too many replays of wins wait to be sent; the oldest is let go");
      b.replays.erase(b.replays.begin() + static_cast<std::ptrdiff_t>(b.sending_replays));
    }
    b.retry_at = 0;
    store();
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
    std::deque<std::string> replays;  // of wins, oldest first, not yet taken by the server
    std::size_t sending_replays = 0;  // how many of them the send under way carries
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
    auto r = nlohmann::json::parse(session_->store().get_text(kWinReplaysKey, ""), nullptr, false);
    if (!r.is_object()) return;
    for (auto& [key, list] : r.items()) {
      auto board = parse_int(key);
      if (!board || !list.is_array()) continue;
      for (const auto& one : list)
        if (one.is_string()) boards_[*board].replays.push_back(one.get<std::string>());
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
    nlohmann::json r = nlohmann::json::object();
    for (const auto& [board, b] : boards_)
      if (!b.replays.empty()) r[std::to_string(board)] = b.replays;
    session_->store().set_text(kScoresKey, j.dump());
    session_->store().set_text(kWinReplaysKey, r.dump());
    session_->save();
  }

  void try_send(int board, Board& b) {
    if (b.sending || !b.wanted || (b.wanted == b.sent && b.replays.empty()) || !session_->logged_in()) return;
    if (session_->now() < b.retry_at) return;
    b.sending_score = *b.wanted;
    nlohmann::json body = {{"score", b.sending_score}};
    b.sending_replays = 0;
    if (!b.replays.empty()) {
      body["replays"] = nlohmann::json::array();
      std::size_t bytes = body.dump().size();
      for (const std::string& replay : b.replays) {
        nlohmann::json one = replay;
        bytes += one.dump().size() + 1;
        if (bytes > kSubmitReplayBytes) break;
        body["replays"].push_back(std::move(one));
        ++b.sending_replays;
      }
    }
    b.sending = session_->call("POST", "/v1/boards/" + std::to_string(board) + "/scores", body.dump());
  }

  void let_go_sent_replays(Board& b) {
    b.replays.erase(b.replays.begin(), b.replays.begin() + static_cast<std::ptrdiff_t>(b.sending_replays));
    b.sending_replays = 0;
  }

  void finish_send(int board, Board& b) {
    std::shared_ptr<WebRequest> r = std::move(b.sending);
    if (r->error().empty()) {
      b.sent = b.sending_score;
      let_go_sent_replays(b);
      store();
      return;
    }
    // Replays the server will never take: sending them again would only
    // keep the score from going too.
    if (b.sending_replays > 0 && (r->status() == 413 || r->body().find("\"invalid_replay\"") != std::string::npos)) {
      session_->log("leaderboard: the server refused " + std::to_string(b.sending_replays) +
                    " replays of wins (" + r->error() + "); they are let go");
      let_go_sent_replays(b);
      store();
      return;  // the score goes again at once, without them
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
