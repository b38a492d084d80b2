// The prize chute and the applause sensor: what each tag of body wins, shows,
// sounds and stores, on the ordinary stages, on stage 3 and elsewhere; and the
// applause after an unbroken rest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "data/catalogue.h"
#include "machine_scene.h"
#include "storage/settings_store.h"

namespace {

using namespace pm;
using ::testing::HasSubstr;

class ChuteTest : public test::MachineSceneTest {};

TEST_F(ChuteTest, StartHidesBothPanelsAndTojiHidesThemAgain) {
  load("stage1_n");
  EXPECT_FALSE(shown("WinPanel"));
  EXPECT_FALSE(shown("MissPanel"));
  object("WinPanel").set_active(true);
  object("MissPanel").set_active(true);
  only<machine::del>().toji();
  EXPECT_FALSE(shown("WinPanel"));
  EXPECT_FALSE(shown("MissPanel"));
}

// One win of slot 3 (stage 1, rank C) from each kind of stored entry.
TEST_F(ChuteTest, AWinCountsOneMoreCopyAndMarksTheFirst) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t before, after;
    bool first_text;
  };
  const Case cases[] = {
      {-1, 1, true},      // never won: straight to 1
      {0, 1, false},      // sold down to 0: won before
      {4, 5, false},
      {-7, 1, true},      // a damaged entry counts as never won
      {kMax, kMax, false},  // the largest count stays rather than wrapping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    fresh();
    load("stage1_n", with_entry(3, c.before));
    drop("C");
    EXPECT_EQ(holder().gomi[3], c.after);
    EXPECT_EQ(stored_tally()[3], c.after);
    EXPECT_TRUE(shown("WinPanel"));
    EXPECT_EQ(shown("WinFirst"), c.first_text);
    EXPECT_EQ(object("WinTitle").get<Text>()->text, "C賞 ハンディ扇風機");
    EXPECT_EQ(object("WinImage").get<Image>()->picture, "c1");
    EXPECT_EQ(plays("WinSound", "fanfare"), 1);
    EXPECT_EQ(plays("MissSound"), 0);
  }
}

TEST_F(ChuteTest, TheSecondWinOfAPrizeHidesTheFirstWinText) {
  load("stage1_n");
  drop("S");
  EXPECT_EQ(holder().gomi[6], 1);
  EXPECT_TRUE(shown("WinFirst"));
  drop("S");
  EXPECT_EQ(holder().gomi[6], 2);
  EXPECT_EQ(stored_tally()[6], 2);
  EXPECT_FALSE(shown("WinFirst"));
  EXPECT_TRUE(shown("WinPanel"));
}

// Bodies that win nothing: every one sounds, is removed and stores the tally
// unchanged. The stored "A" starts short (three fields), so a full 200-field
// text afterwards shows that it was stored.
TEST_F(ChuteTest, BodiesThatWinNothingSoundStoreAndGo) {
  struct Case {
    const char* scene;
    const char* tag;
    const char* sound;
    bool miss_panel;
  };
  const Case cases[] = {
      {"stage1_n", "hazure", "MissSound", true},
      {"stage1_n", "Untagged", "WinSound", false},
      {"stage1_n", "s", "WinSound", false},  // tags are matched exactly
      {"stage3_n", "E", "WinSound", false},
      {"stage3_n", "hazure", "MissSound", false},
      {"machine_elsewhere", "hazure", "MissSound", false},
      {"machine_elsewhere", "S", "WinSound", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.tag);
    fresh();
    e().store().set_text(data::keys::kTally, "-1,-1,-1,");
    ASSERT_TRUE(e().save_store());
    ASSERT_EQ(e().load_scene_now(c.scene), "");
    e().run_frame(kFrame);
    drop(c.tag);
    EXPECT_EQ(plays(c.sound), 1);
    EXPECT_EQ(plays("WinSound") + plays("MissSound"), 1);
    EXPECT_FALSE(shown("WinPanel"));
    EXPECT_EQ(shown("MissPanel"), c.miss_panel);
    EXPECT_EQ(stored_text(data::keys::kTally), data::build_tally_text(never_won()));
    e().run_frame(kFrame);
    EXPECT_EQ(e().find("Body"), nullptr);
  }
}

// Stage 3 draws one of its six variants for an "S" body.
TEST_F(ChuteTest, StageThreeWinsTheDrawnVariant) {
  for (int variant = 1; variant <= 6; ++variant) {
    SCOPED_TRACE(variant);
    fresh();
    load("stage3_n");
    e().random().force(variant);
    GameObject& body = drop("S");
    const data::Prize& p = *data::prize_at(3, variant);
    EXPECT_EQ(only<machine::del>().suuji, variant);
    EXPECT_EQ(stored_tally()[static_cast<std::size_t>(p.slot)], 1);
    EXPECT_EQ(p.slot, 12 + variant);
    EXPECT_EQ(object("WinTitle").get<Text>()->text, p.name);
    EXPECT_EQ(object("WinImage").get<Image>()->picture, p.picture);
    EXPECT_TRUE(body.removal_requested());
  }
}

TEST_F(ChuteTest, StageThreeDrawsForEveryBodyWhateverItsTag) {
  load("stage3_n");
  e().random().force(5);
  e().random().force(2);
  drop("hazure");
  EXPECT_EQ(only<machine::del>().suuji, 5);
  drop("S");
  EXPECT_EQ(only<machine::del>().suuji, 2);
  EXPECT_EQ(holder().gomi[14], 1);
  EXPECT_EQ(holder().gomi[17], -1);
  EXPECT_EQ(e().random().take_error(), "");
}

TEST_F(ChuteTest, TheLaterOfTwoBodiesInOneStepDecidesThePanel) {
  load("stage1_n");
  drop("E");
  drop("hazure");
  EXPECT_FALSE(shown("WinPanel"));
  EXPECT_TRUE(shown("MissPanel"));
  EXPECT_EQ(stored_tally()[1], 1);
  drop("D");
  EXPECT_TRUE(shown("WinPanel"));
  EXPECT_FALSE(shown("MissPanel"));
}

TEST_F(ChuteTest, ABodyTouchingAgainBeforeItGoesIsJudgedOnce) {
  load("stage1_n");
  GameObject& body = drop("E");
  only<machine::del>().on_contact_begin({&body, "E"});
  EXPECT_EQ(holder().gomi[1], 1);
  EXPECT_EQ(plays("WinSound"), 1);
}

TEST_F(ChuteTest, AChuteWithoutItsPanelsRefusesItsScene) {
  std::string error = e().load_scene_now("chute_unset");
  EXPECT_THAT(error, HasSubstr("object 'Chute': component 'del': references not set: title, image, ohatu, "
                               "atari1, hazure1, playerScript"));
  EXPECT_EQ(e().active_scene(), "");
}

// The applause sensor, on frames of 1/8 s (exact in binary, so 12 frames are 1.5 s).
class ApplauseTest : public test::MachineSceneTest {
 protected:
  static constexpr float kStep = 0.125f;
  machine::imi& sensor() { return only<machine::imi>(); }
  GameObject& body() {
    if (!body_) body_ = e().create_object("Resting");
    return *body_;
  }
  void rest(const std::string& tag = "kesu") { sensor().on_contact_begin({&body(), tag}); }
  void leave(const std::string& tag = "kesu") { sensor().on_contact_end({&body(), tag}); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) e().run_frame(kStep);
  }
  int applause() { return plays("RestSound", "applause"); }

  GameObject* body_ = nullptr;
};

TEST_F(ApplauseTest, PlaysOnceAfterOneAndAHalfSecondsOfRestAndStoresTheTally) {
  load("stage1_n");
  e().store().set_text(data::keys::kTally, "changed elsewhere");
  ASSERT_TRUE(e().save_store());
  rest();
  steps(11);
  EXPECT_EQ(applause(), 0);
  EXPECT_EQ(stored_text(data::keys::kTally), "changed elsewhere");
  steps(1);
  EXPECT_EQ(applause(), 1);
  EXPECT_TRUE(sensor().no);
  EXPECT_EQ(stored_text(data::keys::kTally), data::build_tally_text(never_won()));
  // Once per load: more rest, or a new rest, plays nothing more.
  steps(20);
  leave();
  rest();
  steps(20);
  EXPECT_EQ(applause(), 1);
}

TEST_F(ApplauseTest, ALeavingBodyStartsTheCountAgain) {
  load("stage1_n");
  rest();
  steps(11);
  leave();
  EXPECT_FALSE(sensor().yo);
  EXPECT_EQ(sensor().time, 0);
  rest();
  steps(11);
  EXPECT_EQ(applause(), 0);
  steps(1);
  EXPECT_EQ(applause(), 1);
}

TEST_F(ApplauseTest, OnlyKesuBodiesCount) {
  load("stage1_n");
  rest("S");
  steps(20);
  EXPECT_EQ(applause(), 0);
  rest();
  steps(6);
  leave("S");  // another body leaving does not break the rest
  steps(6);
  EXPECT_EQ(applause(), 1);
}

}  // namespace
