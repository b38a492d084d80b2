// `purumochi notifications` reads the schedule the game left in the data
// directory and lists every field a player would want to check.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/notification_list.h"
#include "app/runtime.h"
#include "engine/log.h"
#include "engine/notifications.h"

namespace pm {
namespace {

TEST(NotificationsCommand, ListsWhatTheGameScheduled) {
  app::TempDir dir;
  {
    Log log;
    // No flush follows: the listing relies on the schedule being in the file by the time this
    // object goes out of scope.
    Notifications schedule(dir.path() / "notifications.json", &log);
    schedule.register_channel({"kaku1", "kaku", "bonus"});
    Notification n;
    n.channel = "kaku1";
    n.title = "ぷるもち";
    n.text = "ボーナスコインが配布されました!";
    n.small_icon = "icon_0";
    n.large_icon = "icon_1";
    n.number = 1;
    n.scheduled_at = *DateTime::from_civil({2026, 12, 23, 19, 0, 0, 0});
    n.fire_at = *DateTime::from_civil({2026, 12, 23, 20, 0, 30, 0});
    schedule.schedule(n);
  }
  std::ostringstream out;
  EXPECT_EQ(app::list_notifications(dir.path(), out), 0);
  // The importance was never set above, so 4 is what a channel gets by default.
  EXPECT_NE(out.str().find("channel kaku1: kaku (bonus), importance 4"), std::string::npos) << out.str();
  // The time listed is when the notification fires, 20:00:30, not 19:00:00 when it was scheduled.
  EXPECT_NE(out.str().find("2026-12-23 20:00:30  [kaku1] #1  ぷるもち: ボーナスコインが配布されました!  (icons icon_0, icon_1)"),
            std::string::npos)
      << out.str();

  std::ostringstream empty;
  app::TempDir nothing;
  // An empty data directory is an ordinary answer, with the same exit code 0 as a full one.
  EXPECT_EQ(app::list_notifications(nothing.path(), empty), 0);
  EXPECT_NE(empty.str().find("nothing scheduled"), std::string::npos);
}

// Loading through Notifications moves a damaged file aside. The command only looks, so it must
// report the damage, still return 0, and leave both the name and the bytes as they were.
TEST(NotificationsCommand, ListingLeavesADamagedScheduleWhereItIs) {
  app::TempDir dir;
  const std::filesystem::path file = dir.path() / "notifications.json";
  { std::ofstream(file) << "{not json"; }
  std::ostringstream out;
  EXPECT_EQ(app::list_notifications(dir.path(), out), 0);
  EXPECT_NE(out.str().find("is damaged"), std::string::npos) << out.str();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "notifications.json.damaged"));
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{not json");
}

}  // namespace
}  // namespace pm
