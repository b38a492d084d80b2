/*
 * Runs the notification schedule through saving, reloading, delivery, cancelling and damaged or
 * unwritable files. Most tests change one Notifications object and then build a second on the same
 * path, which sees only what reached the disk. Times are passed in explicitly, so nothing depends
 * on the clock. The log is part of the contract: it stays empty when loading goes well and gains a
 * line when a file is damaged or can't be written.
 */
#include "engine/notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_programs.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;
using pm::DateTime;
using pm::Log;
using pm::Notification;
using pm::NotificationChannel;
using pm::Notifications;
using pm_test::read_bytes;
using pm_test::write_bytes;

// An impossible date fails the test and yields a default time, so a typo in a case doesn't
// dereference an empty result.
DateTime at(int y, int mo, int d, int h, int mi, int s, int us = 0) {
  auto t = DateTime::from_civil({y, mo, d, h, mi, s, us});
  EXPECT_TRUE(t) << y << "-" << mo << "-" << d;
  return t.value_or(DateTime());
}

// Leaves scheduled_at and the other fields at their defaults; these tests tell notifications apart
// by title.
Notification note(std::string title, DateTime fire) {
  Notification n;
  n.channel = "daily";
  n.title = std::move(title);
  n.fire_at = fire;
  return n;
}

std::vector<std::string> titles(const std::vector<Notification>& items) {
  std::vector<std::string> out;
  for (const auto& n : items) out.push_back(n.title);
  return out;
}

// Compares times as microsecond counts, so any precision lost in the file shows up.
void expect_same(const Notification& a, const Notification& b) {
  EXPECT_EQ(a.channel, b.channel);
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.small_icon, b.small_icon);
  EXPECT_EQ(a.large_icon, b.large_icon);
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.fire_at.micros(), b.fire_at.micros()) << a.title;
  EXPECT_EQ(a.scheduled_at.micros(), b.scheduled_at.micros()) << a.title;
  EXPECT_EQ(a.shown, b.shown) << a.title;
}

class NotificationsTest : public ::testing::Test {
 protected:
  // Must stay declared before file_, whose initialiser uses it.
  pm_test::TempDir dir_{"notifications"};
  // A folder that does not exist yet: the first write makes it.
  fs::path file_ = dir_.path() / "profile" / "notifications.json";
  Log log_;
};

// Covers quotes, a line break, non-ASCII text, a negative number and times one microsecond from a
// round second, the values a text format is most likely to spoil.
TEST_F(NotificationsTest, ScheduleSurvivesReload) {
  Notification full;
  full.channel = "gift";
  full.title = "プレゼント \"届いた\"";
  full.text = "line one\nline two";
  full.small_icon = "icon_small";
  full.large_icon = "icon_large";
  full.number = -7;
  full.fire_at = at(2026, 2, 28, 23, 59, 59, 999999);
  full.scheduled_at = at(2026, 2, 1, 8, 0, 0, 1);

  NotificationChannel channel;
  channel.id = "gift";
  channel.name = "Gifts";
  channel.description = "old description";
  {
    Notifications n(file_, &log_);
    n.register_channel(channel);
    channel.description = "when a gift arrives";
    channel.importance = 2;
    channel.show_badge = channel.lights = channel.vibration = channel.bypass_dnd = true;
    channel.lockscreen = "public";
    n.register_channel(channel);  // same id: replaces
    NotificationChannel daily;
    daily.id = "daily";
    n.register_channel(daily);
    n.schedule(full);
    n.schedule(note("later", at(2030, 1, 1, 0, 0, 0)));
    // The full item fired a microsecond before this time and the other is years off, so one is
    // delivered. With no callback it still counts as shown.
    EXPECT_EQ(n.deliver_due(at(2026, 3, 1, 0, 0, 0), nullptr), 1);
  }
  ASSERT_TRUE(fs::exists(file_));

  Notifications again(file_, &log_);
  // Three registrations leave two channels: the repeated id took over its old entry and kept its
  // place at the front.
  ASSERT_EQ(again.channels().size(), 2u);
  const NotificationChannel& c = again.channels()[0];
  EXPECT_EQ(c.id, "gift");
  EXPECT_EQ(c.name, "Gifts");
  EXPECT_EQ(c.description, "when a gift arrives");
  EXPECT_EQ(c.importance, 2);
  EXPECT_TRUE(c.show_badge && c.lights && c.vibration && c.bypass_dnd);
  EXPECT_EQ(c.lockscreen, "public");
  EXPECT_EQ(again.channels()[1].id, "daily");

  ASSERT_EQ(again.all().size(), 2u);
  // The local copy never went through delivery, so it is marked by hand to match the stored one.
  full.shown = true;
  expect_same(again.all()[0], full);
  expect_same(again.all()[1], note("later", at(2030, 1, 1, 0, 0, 0)));
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(NotificationsTest, CancelAndClearTouchOnlyTheirOwnAndPersist) {
  Notifications n(file_, &log_);
  n.schedule(note("due", at(2026, 1, 1, 9, 0, 0)));
  n.schedule(note("future1", at(2026, 6, 1, 9, 0, 0)));
  n.deliver_due(at(2026, 1, 2, 0, 0, 0), nullptr);
  n.schedule(note("future2", at(2026, 7, 1, 9, 0, 0)));

  // Drops what has not been shown yet, whether scheduled before or after the delivery; clear_shown
  // below removes the other half.
  n.cancel_all();
  EXPECT_EQ(titles(n.all()), std::vector<std::string>{"due"});
  // The second object reads the file while this one is still alive, so the change has to be
  // written out first.
  n.flush();
  EXPECT_EQ(titles(Notifications(file_, &log_).all()), std::vector<std::string>{"due"});

  n.schedule(note("future3", at(2026, 8, 1, 9, 0, 0)));
  n.clear_shown();
  EXPECT_EQ(titles(n.all()), std::vector<std::string>{"future3"});
  n.flush();
  EXPECT_EQ(titles(Notifications(file_, &log_).all()), std::vector<std::string>{"future3"});
}

// Scheduled out of order on purpose. An item whose fire time equals the current time is due.
TEST_F(NotificationsTest, DeliversDueInFireOrderOnlyOnce) {
  Notifications n(file_, &log_);
  n.schedule(note("third", at(2026, 1, 1, 12, 0, 0)));
  n.schedule(note("first", at(2026, 1, 1, 10, 0, 0)));
  n.schedule(note("second-a", at(2026, 1, 1, 11, 0, 0)));
  n.schedule(note("second-b", at(2026, 1, 1, 11, 0, 0)));  // same time: scheduling order
  n.schedule(note("at-now", at(2026, 1, 1, 13, 0, 0)));
  n.schedule(note("tomorrow", at(2026, 1, 2, 13, 0, 0)));

  std::vector<std::string> shown;
  auto show = [&](const Notification& item) {
    EXPECT_TRUE(item.shown);
    shown.push_back(item.title);
    // Scheduling from inside the callback must not disturb the delivery.
    if (item.title == "first") n.schedule(note("from-callback", at(2026, 1, 1, 0, 0, 0)));
  };
  const DateTime now = at(2026, 1, 1, 13, 0, 0);
  // Five, not six: the item added by the callback is already overdue but waits for the next call,
  // which then delivers it alone.
  EXPECT_EQ(n.deliver_due(now, show), 5);
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second-a", "second-b", "third", "at-now"}));

  shown.clear();
  EXPECT_EQ(n.deliver_due(now, show), 1);
  EXPECT_EQ(shown, std::vector<std::string>{"from-callback"});

  // Shown is saved: a restarted game does not show them again.
  Notifications again(file_, &log_);
  shown.clear();
  // Nothing was flushed explicitly, so delivery itself must have saved the shown marks.
  EXPECT_EQ(again.deliver_due(now, show), 0);
  EXPECT_EQ(again.deliver_due(at(2026, 1, 2, 13, 0, 0), show), 1);
  EXPECT_EQ(shown, std::vector<std::string>{"tomorrow"});
}

TEST_F(NotificationsTest, DamagedFileIsSetAsideAndScheduleStartsEmpty) {
  // Stops right after the fire_at key, so each use supplies its own value and closing brackets: 5
  // for the wrong type, 30 February for the impossible date.
  const std::string item =
      R"({"channel":"c","title":"t","text":"","small_icon":"","large_icon":"","number":0,)"
      R"("scheduled_at":"2026-01-01T00:00:00.000000","shown":false,"fire_at":)";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"garbage", "this is not json"},
      {"truncated", R"({"channels":[],"notifications":[)"},
      {"wrong top level", "[1, 2, 3]"},
      {"channels not a list", R"({"channels":5,"notifications":[]})"},
      {"notification missing a field", R"({"channels":[],"notifications":[{"title":"x"}]})"},
      {"field of the wrong type", R"({"channels":[],"notifications":[)" + item + "5}]}"},
      {"impossible date", R"({"channels":[],"notifications":[)" + item + R"("2026-02-30T10:00:00.000000"}]})"},
  };
  fs::create_directories(file_.parent_path());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    write_bytes(file_, cases[i].second);
    // Emptied for each case so that the single line expected below belongs to this file alone.
    log_.clear();
    Notifications n(file_, &log_);
    EXPECT_TRUE(n.all().empty());
    EXPECT_TRUE(n.channels().empty());
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find(file_.string()), std::string::npos) << log_.lines()[0];
    EXPECT_FALSE(fs::exists(file_));
    // An earlier damaged file is never overwritten by a later one.
    fs::path aside = file_;
    // The first file set aside gets .damaged, the second .damaged.2, and so on up to .damaged.7.
    // The cases share one folder, so their order decides the names.
    aside += i == 0 ? ".damaged" : ".damaged." + std::to_string(i + 1);
    EXPECT_EQ(read_bytes(aside), cases[i].second);
  }

  // The sound item itself loads, so the cases above fail for the reason they name.
  write_bytes(file_, R"({"channels":[],"notifications":[)" + item + R"("2026-02-28T10:00:00.000000"}]})");
  log_.clear();
  EXPECT_EQ(Notifications(file_, &log_).all().size(), 1u);
  EXPECT_TRUE(log_.lines().empty());
}

// An unwritable path must not cost the player the schedule in memory. Merely opening it logs
// nothing; each failed write adds one line.
TEST_F(NotificationsTest, FailedWriteIsLoggedAndMemoryKept) {
  // The file's folder would have to be inside a regular file.
  write_bytes(dir_.path() / "blocker", "x");
  const fs::path file = dir_.path() / "blocker" / "notifications.json";
  Notifications n(file, &log_);
  EXPECT_TRUE(log_.lines().empty());
  n.schedule(note("one", at(2026, 1, 1, 9, 0, 0)));
  n.flush();
  n.schedule(note("two", at(2026, 1, 1, 10, 0, 0)));
  n.flush();
  EXPECT_EQ(titles(n.all()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(log_.count("could not write notification schedule"), 2);
  // Both items are still delivered, although neither ever reached the disk.
  EXPECT_EQ(n.deliver_due(at(2026, 1, 2, 0, 0, 0), nullptr), 2);
}

}  // namespace
