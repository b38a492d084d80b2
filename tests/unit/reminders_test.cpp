// Reminders while the game is closed: `notifications --deliver-due` on a
// faked clock shows what is due once, with its pictures, and stands aside
// while the game runs; the game and the timer never show one twice.
#include "app/reminders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/runtime.h"
#include "platform/file_lock.h"
#include "engine/log.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

DateTime at(int day, int hour, int minute) { return *DateTime::from_civil({2026, 12, day, hour, minute, 0, 0}); }

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RemindersTest : public ::testing::Test {
 protected:
  RemindersTest() {
    Log log;
    Notifications game(file_, &log);
    game.register_channel({"kaku1", "kaku", "bonus"});
    // Scheduled out of order: they are shown in fire order.
    add(game, 2, "ボーナスコインが配布されました!", at(24, 20, 0));
    add(game, 1, "ボーナスコインが配布されました!", at(23, 20, 0));
    add(game, 4, "久しぶりに遊びませんか?", at(30, 20, 0));
  }

  static void add(Notifications& schedule, int number, std::string text, DateTime fire) {
    Notification n;
    n.channel = "kaku1";
    n.title = "ぷるもち";
    n.text = std::move(text);
    n.small_icon = "icon_0";
    n.large_icon = "icon_1";
    n.number = number;
    n.fire_at = fire;
    schedule.schedule(n);
  }

  // One run of the timer at `now`; returns its exit status.
  int deliver_at(DateTime now) {
    app::DueDelivery d;
    d.data_dir = dir_.path();
    d.now = now;
    d.service_available = [this]() -> Result<> {
      if (!service_) return Refusal{"no service"};
      return {};
    };
    d.show = [this](const Notification& n) -> Result<> {
      shown_.push_back(n.number);
      notices_.push_back(app::desktop_notice(n, icons_.path()));
      return {};
    };
    out_.str("");
    err_.str("");
    return app::deliver_due_reminders(d, out_, err_);
  }

  std::vector<bool> shown_flags() {
    Log log;
    Notifications schedule(file_, &log);
    std::vector<bool> flags;
    for (const Notification& n : schedule.all()) flags.push_back(n.shown);
    return flags;
  }

  app::TempDir dir_, icons_;
  fs::path file_ = dir_.path() / "notifications.json";
  bool service_ = true;
  std::vector<int> shown_;
  std::vector<DesktopNotice> notices_;
  std::ostringstream out_, err_;
};

TEST_F(RemindersTest, DueOnesAreShownOnceInFireOrderWithTheirPictures) {
  EXPECT_EQ(deliver_at(at(23, 19, 59)), 0);
  EXPECT_TRUE(shown_.empty());

  EXPECT_EQ(deliver_at(at(25, 8, 0)), 0) << err_.str();
  EXPECT_EQ(shown_, (std::vector<int>{1, 2}));
  EXPECT_EQ(shown_flags(), (std::vector<bool>{true, true, false}));
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(notices_[0].title, "ぷるもち");
  EXPECT_EQ(notices_[0].text, "ボーナスコインが配布されました!");
  EXPECT_EQ(notices_[0].desktop_entry, "org.purumochi.purumochi");
  for (const fs::path& icon : {notices_[0].small_icon, notices_[0].large_icon}) {
    ASSERT_FALSE(icon.empty());
    EXPECT_EQ(bytes_of(icon).substr(1, 3), "PNG") << icon;
  }
  EXPECT_EQ(notices_[0].small_icon.filename(), "icon_0.png");

  // The next minute's run finds nothing new; a later one the last.
  EXPECT_EQ(deliver_at(at(25, 8, 1)), 0);
  EXPECT_EQ(shown_.size(), 2u);
  EXPECT_EQ(deliver_at(at(31, 0, 0)), 0);
  EXPECT_EQ(shown_, (std::vector<int>{1, 2, 4}));
}

TEST_F(RemindersTest, TheRunningGameDeliversAndTheTimerStandsAside) {
  {
    auto game_lock = FileLock::shared(dir_.path() / app::kGameLockFile);
    ASSERT_TRUE(game_lock) << game_lock.reason();
    Log log;
    Notifications game(file_, &log);
    EXPECT_EQ(deliver_at(at(25, 8, 0)), 0);
    EXPECT_TRUE(shown_.empty());
    EXPECT_NE(out_.str().find("the game is running"), std::string::npos) << out_.str();
    int by_game = game.deliver_due(at(25, 8, 0), nullptr);
    EXPECT_EQ(by_game, 2);
  }
  // The game has quit: what it showed is not shown again.
  EXPECT_EQ(deliver_at(at(25, 9, 0)), 0);
  EXPECT_TRUE(shown_.empty());

  // And what the timer showed, the game's next launch does not show.
  EXPECT_EQ(deliver_at(at(31, 0, 0)), 0);
  EXPECT_EQ(shown_, (std::vector<int>{4}));
  Log log;
  Notifications next_launch(file_, &log);
  EXPECT_EQ(next_launch.deliver_due(at(31, 0, 1), nullptr), 0);
}

TEST_F(RemindersTest, NothingIsLostWhenItCannotShowOrRead) {
  const std::string before = bytes_of(file_);
  service_ = false;
  EXPECT_EQ(deliver_at(at(25, 8, 0)), 1);
  EXPECT_NE(err_.str().find("reminders not shown: no service"), std::string::npos) << err_.str();
  EXPECT_EQ(bytes_of(file_), before);

  // A damaged schedule is the game's to set aside, not the timer's.
  { std::ofstream(file_, std::ios::trunc) << "{\"format\": 1, \"channels\": 7}"; }
  service_ = true;
  EXPECT_EQ(deliver_at(at(25, 8, 0)), 1);
  EXPECT_NE(err_.str().find("is damaged"), std::string::npos) << err_.str();
  EXPECT_EQ(bytes_of(file_), "{\"format\": 1, \"channels\": 7}");
  EXPECT_FALSE(fs::exists(dir_.path() / "notifications.json.damaged"));
  EXPECT_TRUE(shown_.empty());

  // Never scheduled: nothing to do, and no data directory made.
  app::DueDelivery none;
  none.data_dir = dir_.path() / "never-played";
  std::ostringstream out, err;
  EXPECT_EQ(app::deliver_due_reminders(none, out, err), 0);
  EXPECT_FALSE(fs::exists(none.data_dir));
}

}  // namespace
}  // namespace pm
