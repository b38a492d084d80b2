#include "backends/leaderboard.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/text_format.h"

namespace pm {

namespace {
constexpr const char* kPanelScene = "ranking_panel";
}

Leaderboard::Leaderboard(Engine& engine, std::filesystem::path file)
    : engine_(engine), scores_(std::move(file), &engine.log()) {}

void Leaderboard::report_score_and_show(double score, int board) {
  scores_.submit(board, score, engine_.local_time());
  GameObject* root = nullptr;
  std::string error = engine_.add_scene(kPanelScene, &root);
  RankingPanel* panel = root ? root->get<RankingPanel>() : nullptr;
  if (!panel) {
    engine_.log().write("leaderboard: the ranking cannot be shown: " +
                        (error.empty() ? std::string(kPanelScene) + " has no RankingPanel at its top" : error));
    return;
  }
  panel->board = board;
}

void RankingPanel::describe(TypeBuilder<RankingPanel>& t) {
  t.field("rows", &RankingPanel::rows)
      .field("empty_text", &RankingPanel::empty_text)
      .state("board", &RankingPanel::board)
      .op("close", &RankingPanel::close);
}

void RankingPanel::start() {
  auto best = engine().leaderboard().scores().top(board, rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i]) continue;
    if (i >= best.size()) {
      rows[i]->text = "";
      continue;
    }
    CivilTime c = best[i].at.civil();
    rows[i]->text = std::to_string(i + 1) + "位  " + format_number(static_cast<float>(best[i].value)) + "個  (" +
                    std::to_string(c.year) + "/" + std::to_string(c.month) + "/" + std::to_string(c.day) + ")";
  }
  if (empty_text) empty_text->object().set_active(best.empty());
}

void RankingPanel::close() {
  GameObject* top = &object();
  while (top->parent()) top = top->parent();
  engine().remove(*top);
}

}  // namespace pm
