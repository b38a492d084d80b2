/*
 * Keeps the scores of every board in one list, loaded from a JSON file at construction and written
 * back whole after each accepted score. submit() appends without sorting or dropping anything, so
 * top() filters and sorts a copy on each call. With an empty path nothing is loaded or saved.
 */
#include "backends/leaderboard_store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/json_file.h"
#include "engine/log.h"

namespace pm {

using nlohmann::json;

namespace {
constexpr std::string_view kWhat = "leaderboard";
constexpr int kFormat = 1;
}  // namespace

LeaderboardStore::LeaderboardStore(std::filesystem::path file, Log* log) : file_(std::move(file)), log_(log) {
  if (file_.empty()) return;
  const JsonLoad result = load_json_file(file_, kWhat, log_, [&](const json& doc) {
    std::vector<Entry> entries;
    const json& scores = json_array(doc, "scores", "");
    for (std::size_t i = 0; i < scores.size(); ++i) {
      const std::string where = "scores[" + std::to_string(i) + "]";
      Entry e;
      e.board = static_cast<int>(json_integer(scores[i], "board", where, INT_MIN, INT_MAX));
      e.score.value = json_finite(scores[i], "value", where);
      e.score.at = json_date_time(scores[i], "at", where);
      entries.push_back(e);
    }
    // Assigned only after the loop has read each entry, so a load that breaks off midway leaves no
    // partial list.
    entries_ = std::move(entries);
  });
  // Clearing the path turns write() off: the file is not overwritten, and new scores last only as
  // long as this object.
  if (result == JsonLoad::stuck) file_.clear();
}

bool LeaderboardStore::submit(int board, double value, const DateTime& at) {
  // A NaN would give the sort in top() an inconsistent order.
  if (!std::isfinite(value)) {
    if (log_) log_->write("leaderboard " + std::to_string(board) + ": refused a score that is not a finite number");
    return false;
  }
  entries_.push_back({board, {value, at}});
  write();
  return true;
}

std::vector<Score> LeaderboardStore::top(int board, std::size_t count) const {
  std::vector<Score> scores;
  for (const auto& e : entries_)
    if (e.board == board) scores.push_back(e.score);
  // Stable: equal value and time keep the order they were submitted in.
  std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) {
    // For example, 50 at noon, 80 at one and 50 at eleven come out as 80, the 50 from eleven, then
    // the 50 from noon.
    if (a.value != b.value) return a.value > b.value;
    return a.at < b.at;
  });
  // Only shrinks: resizing upwards would add default scores of 0 that nobody made.
  if (scores.size() > count) scores.resize(count);
  return scores;
}

std::size_t LeaderboardStore::size(int board) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.board == board; }));
}

void LeaderboardStore::write() {
  if (file_.empty()) return;
  json scores = json::array();
  for (const auto& e : entries_)
    scores.push_back({{"board", e.board}, {"value", e.score.value}, {"at", date_time_field(e.score.at)}});
  write_json_file(file_, kWhat, log_, json{{"format", kFormat}, {"scores", std::move(scores)}});
}

}  // namespace pm
