// The leaderboard service, on a local stand-in: a score sent to a board is
// kept in the player's data directory (LeaderboardStore), and the ranking is
// shown as a panel over the current scene (scenes/ranking_panel.scene) that
// lists the board's best scores. The game does not wait for it and reads
// nothing back.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "backends/leaderboard_store.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm {

class Engine;

class Leaderboard {
 public:
  Leaderboard(Engine& engine, std::filesystem::path file);

  // Sends `score` to `board`, then shows that board's ranking.
  void report_score_and_show(double score, int board);
  LeaderboardStore& scores() { return scores_; }

 private:
  Engine& engine_;
  LeaderboardStore scores_;
};

// The ranking panel: fills its rows with the best scores when it starts.
class RankingPanel : public Component {
 public:
  static constexpr const char* kTypeName = "RankingPanel";
  static void describe(TypeBuilder<RankingPanel>& t);

  void start() override;
  void close();  // removes the panel

  std::vector<Ref<Text>> rows;  // rank 1 first
  Ref<Text> empty_text;         // shown when the board has no score yet
  int board = 0;                // the board it shows, set when it opens
};

}  // namespace pm
