/*
 * Checks the leaderboard store through its public calls: ranking within a board, exact round trips
 * through the file, refusal of scores that are not finite, and recovery from a damaged file. Each
 * test gets its own temporary directory and log from the fixture. Persistence is proved by opening
 * another store on the same path, and the log's line count shows whether a problem was reported
 * exactly once or not at all.
 */
#include "backends/leaderboard_store.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fake_programs.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;
using pm::DateTime;
using pm::LeaderboardStore;
using pm::Log;
using pm::Score;

// Noon-hour times in March 2026, so day must be 1 to 31. A bad date fails the test but still
// returns a value, since ASSERT cannot be used in a function that returns one.
DateTime at(int day, int us = 0) {
  auto t = DateTime::from_civil({2026, 3, day, 12, 30, 15, us});
  EXPECT_TRUE(t);
  return t.value_or(DateTime());
}

// (value, micros) pairs, for comparing whole lists at once.
std::vector<std::pair<double, std::int64_t>> listed(const std::vector<Score>& scores) {
  std::vector<std::pair<double, std::int64_t>> out;
  for (const auto& s : scores) out.emplace_back(s.value, s.at.micros());
  return out;
}

class LeaderboardStoreTest : public ::testing::Test {
 protected:
  pm_test::TempDir dir_{"leaderboard"};
  // The profile folder does not exist yet, so a submit can only be saved if the store creates it.
  fs::path file_ = dir_.path() / "profile" / "leaderboard.json";
  Log log_;
};

TEST_F(LeaderboardStoreTest, TopIsHighestFirstTiesEarlierFirstBoardsApart) {
  LeaderboardStore store(file_, &log_);
  store.submit(1, 50, at(5));
  store.submit(1, 80, at(9));
  store.submit(1, 80, at(2));  // same score, earlier: ahead
  store.submit(2, 1000, at(1));
  store.submit(1, -3.5, at(1));
  // One microsecond after the other day 2 score, so it must rank second of the three 80s.
  store.submit(1, 80, at(2, 1));

  const std::vector<std::pair<double, std::int64_t>> board1 = {
      {80, at(2).micros()}, {80, at(2, 1).micros()}, {80, at(9).micros()}, {50, at(5).micros()}, {-3.5, at(1).micros()}};
  EXPECT_EQ(listed(store.top(1, 100)), board1);
  EXPECT_EQ(listed(store.top(1, 2)), std::vector(board1.begin(), board1.begin() + 2));
  EXPECT_TRUE(store.top(1, 0).empty());
  EXPECT_EQ(listed(store.top(2, 10)), (std::vector<std::pair<double, std::int64_t>>{{1000, at(1).micros()}}));
  EXPECT_TRUE(store.top(3, 10).empty());
  EXPECT_EQ(store.size(1), 5u);
  EXPECT_EQ(store.size(2), 1u);
  EXPECT_EQ(store.size(3), 0u);
}

TEST_F(LeaderboardStoreTest, ScoresSurviveReloadExactly) {
  const std::vector<double> values = {0.1, 1e300, -2.5e-300, 123456789.123456789, 0};
  {
    LeaderboardStore store(file_, &log_);
    // Indices 0, 2 and 4 go to board -7, and 1 and 3 to board -6, which covers negative board
    // numbers as well.
    for (std::size_t i = 0; i < values.size(); ++i)
      ASSERT_TRUE(store.submit(static_cast<int>(i % 2) - 7, values[i], at(static_cast<int>(i) + 1, 999999)));
  }
  // Store b takes the same scores directly, giving the expected lists for what a reads back from
  // the file.
  LeaderboardStore a(file_, &log_), b(std::filesystem::path(), &log_);
  for (std::size_t i = 0; i < values.size(); ++i)
    b.submit(static_cast<int>(i % 2) - 7, values[i], at(static_cast<int>(i) + 1, 999999));
  for (int board : {-7, -6}) EXPECT_EQ(listed(a.top(board, 10)), listed(b.top(board, 10)));
  // Without this, two empty stores would also compare equal.
  EXPECT_EQ(a.size(-7) + a.size(-6), values.size());
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(LeaderboardStoreTest, NonFiniteScoresAreRefused) {
  LeaderboardStore store(file_, &log_);
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    log_.clear();
    EXPECT_FALSE(store.submit(1, v, at(1)));
    EXPECT_EQ(log_.lines().size(), 1u);
  }
  EXPECT_EQ(store.size(1), 0u);
  EXPECT_TRUE(store.submit(1, 5, at(1)));
  EXPECT_EQ(LeaderboardStore(file_, &log_).size(1), 1u);
}

TEST_F(LeaderboardStoreTest, DamagedFileIsSetAside) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A literal beyond double's range: the parser refuses it.
      {"is not JSON", R"({"scores":[{"board":1,"value":1e999,"at":"2026-03-01T00:00:00.000000"}]})"},
      {"scores[1].value is not a number",
       R"({"scores":[{"board":1,"value":3,"at":"2026-03-01T00:00:00.000000"},)"
       R"({"board":1,"value":"80","at":"2026-03-01T00:00:00.000000"}]})"},
  };
  fs::create_directories(file_.parent_path());
  for (const auto& [problem, bytes] : cases) {
    SCOPED_TRACE(problem);
    pm_test::write_bytes(file_, bytes);
    fs::path aside = file_;
    aside += ".damaged";
    // Clears the copy left by the previous case, so the bytes read back below must come from this
    // one.
    fs::remove(aside);
    log_.clear();
    LeaderboardStore store(file_, &log_);
    // In the second case the first entry is well formed, yet one bad entry rejects the whole file.
    EXPECT_EQ(store.size(1), 0u);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find(file_.string() + " is damaged (" + problem), std::string::npos) << log_.lines()[0];
    EXPECT_EQ(pm_test::read_bytes(aside), bytes);

    EXPECT_TRUE(store.submit(1, 7, at(1)));
    EXPECT_EQ(LeaderboardStore(file_, &log_).size(1), 1u);
  }
}

}  // namespace
