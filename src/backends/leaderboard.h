// The leaderboard service behind one interface: the local stand-in keeps a
// device's scores in its data directory (LeaderboardStore); the remote one
// (remote_backends.h) sends them to the game server, where every device's
// players share a board. Either way the host's view shows the ranking (the
// game's is ui/ranking_panel.h). The game does not wait for it and reads
// nothing back.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/leaderboard_store.h"
#include "engine/date_time.h"
#include "engine/engine_service.h"

namespace pm {

class Engine;

struct RankingRow {
  int rank = 0;
  std::string name;  // the player's name; empty on the local board, which has one player
  double score = 0;
  DateTime at;
  bool mine = false;
};

struct Ranking {
  std::vector<RankingRow> rows;  // rank 1 first
  std::optional<RankingRow> mine;  // the caller's own place, when the board knows the caller
};

// Called once: with the ranking, or with a non-empty error.
using RankingDone = std::function<void(const Ranking& ranking, const std::string& error)>;

class Leaderboard : public EngineService {
 public:
  ~Leaderboard() override = default;
  // Sends `score` to `board`, then shows that board's ranking.
  virtual void report_score_and_show(double score, int board) = 0;
  // The player's score on `board` now; a board that follows it sends it when
  // it changes (the local board only takes scores sent by report_score_and_show).
  virtual void keep_score(double score, int board) = 0;
  // The replay of a visit's wins, for a board the server checks against
  // them: kept until a score send carries it (the local board has no use for it).
  virtual void keep_win_replay(int /*board*/, std::string /*replay*/) {}
  // The best `count` scores of `board`. The local board answers at once,
  // the remote one from poll().
  virtual void read_ranking(int board, std::size_t count, RankingDone done) = 0;
  // Main thread, once a frame.
  void poll() override {}
};

class LocalLeaderboard final : public Leaderboard {
 public:
  // Scores are kept in `file` (in memory when empty) and dated by `clock`;
  // `show_ranking` opens the host's view of a board.
  LocalLeaderboard(std::filesystem::path file, Log* log, std::function<DateTime()> clock,
                   std::function<void(int board)> show_ranking);

  void report_score_and_show(double score, int board) override;
  void keep_score(double, int) override {}
  void read_ranking(int board, std::size_t count, RankingDone done) override;
  LeaderboardStore& scores() { return scores_; }

 private:
  LeaderboardStore scores_;
  std::function<DateTime()> clock_;
  std::function<void(int board)> show_ranking_;
};

}  // namespace pm
