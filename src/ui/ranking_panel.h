// The ranking panel: a leaderboard's best scores over the current scene
// (scenes/ranking_panel.scene). Both leaderboards show it through the callback
// their host gives them (app/backends_setup.cpp); it reads the board back
// through Engine::leaderboard().
#pragma once

#include <string>
#include <vector>

#include "backends/leaderboard.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm {

class Engine;

// Adds the ranking panel over the current scene, showing `board`.
void show_ranking_panel(Engine& engine, int board);

// The ranking panel: asks for the best scores when it starts and fills its
// rows when they come.
class RankingPanel : public Component {
 public:
  static constexpr const char* kTypeName = "RankingPanel";
  static void describe(TypeBuilder<RankingPanel>& t);

  void start() override;
  void close();  // removes the panel

  std::vector<Ref<Text>> rows;  // rank 1 first
  Ref<Text> empty_text;         // shown when the board has no score yet
  int board = 0;                // the board it shows, set when it opens

 private:
  void fill(const Ranking& ranking, const std::string& error);
  std::string empty_says_;  // the authored text of empty_text
};

}  // namespace pm
