#include "app/win_replay.h"

#include <algorithm>
#include <string_view>

namespace pm::app {

namespace {

// The win panel's buttons (scenes/machine_overlay.part).
bool closes_win(std::string_view control) { return control == "ResultClose" || control == "WinAgain"; }

}  // namespace

Replay cut_after_play(const Replay& visit, std::size_t plays) {
  if (plays >= visit.plays.size()) return visit;
  // A play ends when the next is paid for, at that frame: the frames up to it
  // and what was drawn in them stay; the controls used at it belong to the
  // next play.
  const std::uint32_t end = visit.plays[plays - 1].frame;
  Replay cut = visit;
  cut.plays.resize(plays);
  cut.end = end;
  cut.frames.clear();
  std::uint32_t kept = 0;
  for (const FrameSpan& span : visit.frames) {
    if (kept == end) break;
    const std::uint32_t n = std::min(span.count, end - kept);
    cut.frames.push_back({n, span.dt});
    kept += n;
  }
  std::erase_if(cut.draws, [end](const ReplayDraw& d) { return d.frame > end; });
  std::erase_if(cut.events, [end](const ReplayEvent& e) { return e.frame >= end; });
  return cut;
}

std::optional<Replay> cut_to_wins(const Replay& visit) {
  if (visit.plays.empty()) return std::nullopt;
  // Which play each control belongs to: play k runs from the pay after
  // play k-1's end to its own end.
  std::size_t last_win = 0;
  for (const ReplayEvent& e : visit.events) {
    if (e.kind != ReplayEvent::Kind::down) continue;
    const auto play = static_cast<std::size_t>(
        std::upper_bound(visit.plays.begin(), visit.plays.end(), e.frame,
                         [](std::uint32_t f, const ReplayPlay& p) { return f < p.frame; }) -
        visit.plays.begin());
    if (play >= visit.plays.size()) continue;  // after the last play's end
    if (closes_win(e.name)) last_win = std::max(last_win, play + 1);
  }
  if (last_win == 0) return std::nullopt;
  return cut_after_play(visit, last_win);
}

}  // namespace pm::app
