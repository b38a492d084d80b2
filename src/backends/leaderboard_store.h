// The local leaderboard's scores, kept in one file in the player's data
// directory (written atomically after each score), board by board. A damaged
// file is reported and set aside; the board starts empty.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/date_time.h"

namespace pm {

class Log;

struct Score {
  double value = 0;
  DateTime at;
};

class LeaderboardStore {
 public:
  // An empty path keeps the scores in memory only.
  LeaderboardStore(std::filesystem::path file, Log* log);

  // Non-finite scores are refused (false, one log line).
  bool submit(int board, double value, const DateTime& at);
  // The best `count` scores of `board`, highest first; ties: the earlier first.
  std::vector<Score> top(int board, std::size_t count) const;
  std::size_t size(int board) const;

 private:
  struct Entry {
    int board;
    Score score;
  };
  void write();
  std::filesystem::path file_;
  Log* log_;
  std::vector<Entry> entries_;
};

}  // namespace pm
