/*
 * Opens a leaderboard panel as an added scene and fills its text rows from an answer that arrives
 * later. show_ranking_panel hands over the board number, start() blanks the rows and asks for as
 * many scores as there are rows, and fill() writes the answer or an error message. The empty_text
 * label serves three uses in turn: loading notice, failure notice and its authored message.
 */
#include "ui/ranking_panel.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/owned.h"
#include "engine/text_format.h"

namespace pm {

namespace {
constexpr const char* kPanelScene = "ranking_panel";
constexpr const char* kLoading = "読み込み中…";
constexpr const char* kUnreachable = "ランキングを読み込めませんでした。通信できるところでもう一度お試しください";

// Names are up to 64 bytes: a long one is cut so the score still fits the row.
std::string shown_name(const std::string& name) {
  constexpr std::size_t kMaxShown = 10;
  std::size_t points = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;  // inside a code point
    // Cuts where the 11th code point begins, so no UTF-8 sequence is split: 12 characters become
    // the first 10 plus "…", while 10 stay whole.
    if (++points > kMaxShown) return name.substr(0, i) + "…";
  }
  return name;
}

std::string row_text(const RankingRow& row) {
  const std::string score = format_number(static_cast<float>(row.score)) + "個";
  // A row without a name is told apart by its date instead.
  if (row.name.empty()) {
    CivilTime c = row.at.civil();
    return std::to_string(row.rank) + "位  " + score + "  (" + std::to_string(c.year) + "/" + std::to_string(c.month) +
           "/" + std::to_string(c.day) + ")";
  }
  return std::to_string(row.rank) + "位  " + shown_name(row.name) + "  " + score + (row.mine ? "  (あなた)" : "");
}
}  // namespace

void show_ranking_panel(Engine& engine, int board) {
  GameObject* root = nullptr;
  std::string error = engine.add_scene(kPanelScene, &root);
  RankingPanel* panel = root ? root->get<RankingPanel>() : nullptr;
  if (!panel) {
    engine.log().write("leaderboard: the ranking cannot be shown: " +
                       (error.empty() ? std::string(kPanelScene) + " has no RankingPanel at its top" : error));
    return;
  }
  // start() passes board to the leaderboard, so it must be set before the panel starts.
  panel->board = board;
}

void RankingPanel::describe(TypeBuilder<RankingPanel>& t) {
  t.field("rows", &RankingPanel::rows)
      .field("empty_text", &RankingPanel::empty_text)
      .state("board", &RankingPanel::board)
      .op("close", &RankingPanel::close);
}

void RankingPanel::start() {
  if (empty_text) {
    // The authored text is kept before the loading notice overwrites it; fill() puts it back after
    // a successful read.
    empty_says_ = empty_text->text;
    empty_text->text = kLoading;
    empty_text->object().set_active(true);
  }
  for (auto& row : rows)
    if (row) row->text = "";
  // The answer may come after the panel was closed: it is dropped then.
  engine().leaderboard().read_ranking(
      board, rows.size(),
      owned(*this, "RankingPanel.fill", [this](const Ranking& ranking, const std::string& error) { fill(ranking, error); }));
}

void RankingPanel::fill(const Ranking& ranking, const std::string& error) {
  // On failure the rows stay blank, as start() left them.
  if (!error.empty()) {
    engine().log().write("leaderboard: the ranking could not be read: " + error);
    if (empty_text) {
      empty_text->text = kUnreachable;
      empty_text->object().set_active(true);
    }
    return;
  }
  std::vector<RankingRow> shown(ranking.rows.begin(),
                                ranking.rows.begin() + std::min(ranking.rows.size(), rows.size()));
  // The player's own place outside the list takes the last row.
  if (ranking.mine && !rows.empty() && ranking.mine->rank > static_cast<int>(rows.size())) {
    // Leaves exactly one free row for the player. With 10 rows and rank 37, ten scores lose their
    // last one; three scores are padded with six blank rows to nine. Either way the player lands
    // in row 10.
    if (shown.size() == rows.size()) shown.pop_back();
    while (shown.size() + 1 < rows.size()) shown.push_back({});
    RankingRow me = *ranking.mine;
    me.mine = true;
    shown.push_back(me);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i]) continue;
    // Padding and rows beyond the answer show as empty text, which also clears what stood there.
    rows[i]->text = i < shown.size() && shown[i].rank > 0 ? row_text(shown[i]) : "";
  }
  if (empty_text) {
    empty_text->text = empty_says_;
    empty_text->object().set_active(ranking.rows.empty());
  }
}

void RankingPanel::close() {
  // Climbs to the topmost object so that the whole added scene goes, not just the object holding
  // this component.
  GameObject* top = &object();
  while (top->parent()) top = top->parent();
  engine().remove(*top);
}

}  // namespace pm
