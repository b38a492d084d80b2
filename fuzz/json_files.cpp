// The player's JSON files (the notification schedule and the local
// leaderboard): any bytes are loaded or refused and set aside, and a file that
// was loaded is written again and loads back.
#include "backends/leaderboard_store.h"
#include "engine/notifications.h"
#include "engine/log.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  const std::string_view bytes = fuzz::as_text(data, size);
  const std::filesystem::path schedule = fuzz::scratch() / "notifications.json";
  const std::filesystem::path scores = fuzz::scratch() / "leaderboard.json";
  fuzz::write_file(schedule, bytes);
  fuzz::write_file(scores, bytes);
  Log log;
  {
    Notifications notifications(schedule, &log);
    // A change makes it write the file again.
    if (!notifications.stuck()) notifications.cancel_all();
  }
  {
    LeaderboardStore board(scores, &log);
    (void)board.top(0, 10);
    (void)board.submit(0, 1, DateTime());
  }
  // What was written back must load cleanly.
  log.clear();
  { Notifications again(schedule, &log); }
  { LeaderboardStore again(scores, &log); }
  if (!log.lines().empty()) fuzz::fail("a file this program wrote was refused: " + log.lines().front());
  return 0;
}
