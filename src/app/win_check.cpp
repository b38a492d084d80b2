#include "app/win_check.h"

#include <algorithm>

#include "app/replay.h"
#include "app/replay_check.h"
#include "app/runtime.h"
#include "data/ransu.h"
#include "data/tally.h"
#include "engine/engine.h"

namespace pm::app {

namespace {

WinCheck refused(std::string why) {
  WinCheck w;
  w.reason = std::move(why);
  return w;
}

// The owned total of the machine's tally now; 0 while no machine holds one.
int owned_now(Engine& engine) {
  const auto* tally = engine.find_component<data::ransu>();
  return tally ? data::owned_prize_total(tally->gomi) : 0;
}

}  // namespace

WinCheck check_wins(std::string_view text, const std::filesystem::path& resources) {
  if (text.size() > kLargestWinReplay)
    return refused("the replay is " + std::to_string(text.size()) + " bytes, more than " +
                   std::to_string(kLargestWinReplay));
  std::string error;
  auto visits = read_replays(text, error);
  if (!visits) return refused("not a replay: " + error);
  if (visits->size() != 1) return refused("a win's replay holds one visit, not " + std::to_string(visits->size()));
  const Replay& visit = visits->front();
  for (const ReplayEvent& e : visit.events)
    if (e.kind == ReplayEvent::Kind::note)
      return refused("it sets '" + e.name + "' by hand at frame " + std::to_string(e.frame) +
                     ", which only autoplay does");

  TempDir dir;  // the visit starts from a fresh launch, as its check does anywhere
  RuntimeOptions options;
  options.data_dir = dir.path();
  options.resources = resources;
  auto engine = make_engine(options);
  // The tally the visit starts from is a fresh store's: nothing owned. Any
  // copy owned at the end was won in the visit.
  int start = -1;
  const ReplayVerdict v = check_replay(*engine, visit, nullptr, [&](int) {
    if (start < 0) start = owned_now(*engine);
  });
  if (!v.ok) return refused(v.message);
  WinCheck w;
  w.verified = true;
  w.plays = v.plays;
  w.wins = std::max(0, owned_now(*engine) - std::max(start, 0));
  return w;
}

}  // namespace pm::app
