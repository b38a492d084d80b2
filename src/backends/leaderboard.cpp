/*
 * Stamps each score with the clock, stores it, and answers ranking reads from the same store
 * before returning.
 */
#include "backends/leaderboard.h"

namespace pm {

LocalLeaderboard::LocalLeaderboard(std::filesystem::path file, Log* log, std::function<DateTime()> clock,
                                   std::function<void(int board)> show_ranking)
    : scores_(std::move(file), log), clock_(std::move(clock)), show_ranking_(std::move(show_ranking)) {}

// A refused non-finite score still opens the ranking; the clock must be callable, the view may be
// empty.
void LocalLeaderboard::report_score_and_show(double score, int board) {
  scores_.submit(board, score, clock_());
  if (show_ranking_) show_ranking_(board);
}

// Rank is list position, so two equal top scores get 1 and 2, the earlier first.
void LocalLeaderboard::read_ranking(int board, std::size_t count, RankingDone done) {
  Ranking ranking;
  int rank = 0;
  for (const Score& s : scores_.top(board, count)) ranking.rows.push_back({++rank, "", s.value, s.at, false});
  done(ranking, "");
}

}  // namespace pm
