// The local stand-ins for the store's review flow and the leaderboard: what
// completes when, with which error, and what they show over the scene.
#include <gtest/gtest.h>

#include "backends/leaderboard.h"
#include "backends/review_flow.h"
#include "platform/device.h"
#include "test_engine.h"
#include "ui/ranking_panel.h"
#include "ui/review_dialog.h"

namespace pm {
namespace {

class StoreFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = test::make_engine<>(PURUMOCHI_RESOURCE_DIR);
    // Any scene will do as the one the dialogs open over.
    ASSERT_EQ(engine_->load_scene_now("review_dialog"), "");
    for (GameObject* o : engine_->objects()) engine_->remove(*o);
    engine_->run_frame(1.0f / 60);
  }
  void frame() { engine_->run_frame(1.0f / 60); }
  std::size_t dialogs() { return engine_->find_all("ReviewOverlay").size(); }
  std::unique_ptr<Engine> engine_;
};

TEST_F(StoreFlows, RequestThenLaunchShowsTheDialogUntilItCloses) {
  auto request = engine_->review().request();
  EXPECT_FALSE(request->done());  // never inside the call
  frame();
  ASSERT_TRUE(request->done());
  EXPECT_EQ(request->error(), "");

  auto launch = engine_->review().launch(*request);
  EXPECT_EQ(dialogs(), 1u);
  frame();
  frame();
  EXPECT_FALSE(launch->done()) << "the flow ends only when the player closes the dialog";
  engine_->find_component<ReviewDialog>()->star4();
  EXPECT_EQ(engine_->find("ReviewStars")->get<Text>()->text, "★★★★☆");
  engine_->find_component<ReviewDialog>()->send();
  EXPECT_TRUE(launch->done());
  EXPECT_EQ(launch->error(), "");
  frame();
  EXPECT_EQ(dialogs(), 0u);
}

TEST_F(StoreFlows, ErrorsOfTheFlow) {
  // Offline, the store cannot be reached.
  engine_->override_reachability(Reachability::not_reachable);
  auto offline = engine_->review().request();
  frame();
  EXPECT_NE(offline->error(), "");
  engine_->override_reachability(Reachability::lan);

  // Only a granted request's information launches, and only once.
  auto launch_failed = engine_->review().launch(*offline);
  auto request = engine_->review().request();
  frame();
  EXPECT_TRUE(launch_failed->done());
  EXPECT_NE(launch_failed->error(), "");
  auto first = engine_->review().launch(*request);
  auto again = engine_->review().launch(*request);
  frame();
  EXPECT_NE(again->error(), "");
  EXPECT_FALSE(first->done());
  EXPECT_EQ(dialogs(), 1u);

  // The dialog going with its scene ends the flow without an error.
  ASSERT_EQ(engine_->load_scene_now("ranking_panel"), "");
  frame();
  EXPECT_TRUE(first->done());
  EXPECT_EQ(first->error(), "");
}

TEST_F(StoreFlows, LeaderboardKeepsScoresAndShowsTheBest) {
  engine_->leaderboard().report_score_and_show(3, 0);
  engine_->leaderboard().report_score_and_show(7, 0);
  engine_->leaderboard().report_score_and_show(99, 1);  // another board stays apart
  frame();
  auto panels = engine_->find_all("RankingOverlay");
  ASSERT_EQ(panels.size(), 3u);
  auto row = [&](const char* name, std::size_t panel) { return engine_->find_all(name)[panel]->get<Text>()->text; };
  EXPECT_TRUE(row("RankRow1", 2).starts_with("1位  99個")) << row("RankRow1", 2);
  EXPECT_TRUE(row("RankRow1", 1).starts_with("1位  7個")) << row("RankRow1", 1);
  EXPECT_TRUE(row("RankRow2", 1).starts_with("2位  3個")) << row("RankRow2", 1);
  EXPECT_EQ(row("RankRow3", 1), "");
  panels.front()->get<RankingPanel>()->close();
  frame();
  EXPECT_EQ(engine_->find_all("RankingOverlay").size(), 2u);
}

}  // namespace
}  // namespace pm
