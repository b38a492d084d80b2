// The machine panel: the coin text and the prize on display, paying for a
// play on each kind of machine, the overlay's panels and their sounds, and the
// prize on display stepping through the stage.
#include <gtest/gtest.h>

#include <string>

#include "data/coins.h"
#include "machine_scene.h"

namespace {

using namespace pm;

// The tests here load a machine scene, call the gui component's methods directly instead of
// clicking controls, and then read the scene's texts, pictures, shown panels and counted sounds.
// Coins are set before the scene loads, so the panel finds them when it starts. Panels, sounds and
// stored money are checked straight after a call, but the texts are written during a frame, so a
// test that expects new text runs one first. Tests that loop over cases call fresh() to begin each
// case without the last one's balance or sound counts.
class PanelTest : public test::MachineSceneTest {
 protected:
  machine::gui& panel() { return only<machine::gui>(); }
  std::string text(std::string_view name) { return object(name).get<Text>()->text; }
  std::string picture(std::string_view name) { return object(name).get<Image>()->picture; }
  // A running total, so later expectations in a test include the clicks of its earlier calls.
  int clicks() { return plays("PanelSound", "click"); }
};

TEST_F(PanelTest, StartShowsTheStartPanelOnly) {
  load("stage1_n");
  EXPECT_TRUE(shown("StartPanel"));
  EXPECT_FALSE(shown("ShopPanel"));
  EXPECT_FALSE(shown("PrizeListPanel"));
  EXPECT_FALSE(shown("ConfirmPanel"));
}

TEST_F(PanelTest, ShowsTheCoinsAndThePrizeOnDisplay) {
  struct Case {
    const char* scene;
    int steps;  // ransu.change calls: the prize on display is rank steps + 1
    int slot;
    // -1 is not owned and shows hatena2 for the picture; 0 already counts as owned and shows ×0
    // with the prize's own picture.
    std::int32_t entry;
    const char *title, *picture, *price, *owned;
  };
  // Each stage has six slots in a row, so slot is (stage - 1) * 6 + steps + 1: stage 5 after 5
  // steps gives 24 + 6 = 30, and stage 3 after none gives 13.
  const Case cases[] = {
      {"stage1_n", 0, 1, -1, "E賞 スライム", "hatena2", "景品相場 1コイン", "(未所有)"},
      {"stage1_n", 2, 3, 0, "C賞 ハンディ扇風機", "c1", "景品相場 3コイン", "(所有済み ×0)"},
      {"stage5_n", 5, 30, 12, "S賞 ゲーミングPC", "s5", "景品相場 10コイン", "(所有済み ×12)"},
      {"stage3_n", 0, 13, 3, "S賞 携帯ゲーム機 カラー1", "6s3", "景品相場 10コイン", "(所有済み ×3)"},
      {"stage3_n", 5, 18, -1, "S賞 据え置きゲーム機 カラー3", "hatena2", "景品相場 10コイン", "(未所有)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " slot " + std::to_string(c.slot));
    fresh();
    data::Coins::set(e(), 20);
    load(c.scene, with_entry(c.slot, c.entry));
    for (int i = 0; i < c.steps; ++i) holder().change();
    e().run_frame(kFrame);
    EXPECT_EQ(text("CoinText"), "コイン:20");
    EXPECT_EQ(text("PrizeTitle"), c.title);
    EXPECT_EQ(picture("PrizeImage"), c.picture);
    EXPECT_EQ(text("PrizePrice"), c.price);
    EXPECT_EQ(text("PrizeOwned"), c.owned);
  }
}

TEST_F(PanelTest, OutsideTheMachinesOnlyTheCoinTextChanges) {
  data::Coins::set(e(), 7);
  load("machine_elsewhere");
  holder().change();
  // In a machine scene the same call would have moved this to 2.
  EXPECT_EQ(holder().ransuu, 1);
  EXPECT_EQ(text("CoinText"), "コイン:7");
  EXPECT_EQ(text("PrizeTitle"), "as authored");
  EXPECT_EQ(picture("PrizeImage"), "");
}

TEST_F(PanelTest, ChangeStepsThroughTheSixPrizesAndBackToTheFirst) {
  load("stage1_n");
  std::string titles;
  for (int i = 0; i < 7; ++i) {
    // The rank is noted before each change, so the seventh reading is the wrapped 1 and the
    // seventh change then moves on to 2, the prize whose title is checked below.
    titles += std::to_string(holder().ransuu);
    holder().change();
  }
  EXPECT_EQ(titles, "1234561");
  e().run_frame(kFrame);
  EXPECT_EQ(text("PrizeTitle"), "D賞 サイリウム");
}

// Paying: the balance, the sound, the panels, and "MONEY" stored either way.
TEST_F(PanelTest, KesiPaysTheMachinesCostOrOpensTheAddCoinsPanel) {
  struct Case {
    const char* scene;
    float coins, left;
    bool paid;
  };
  // Stage 5 costs 2 coins and the other scenes here cost 1; a balance equal to the cost pays and
  // leaves 0, and a refused play takes nothing.
  const Case cases[] = {
      {"stage5_n", 1, 1, false},
      {"stage5_n", 2, 0, true},
      {"stage5_n", 3, 1, true},
      {"stage1_n", 1, 0, true},
      {"stage1_n", 0, 0, false},
      {"machine_elsewhere", 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " with " + std::to_string(c.coins));
    fresh();
    data::Coins::set(e(), c.coins);
    load(c.scene);
    panel().kesi();
    EXPECT_EQ(data::Coins::balance(e()), c.left);
    EXPECT_EQ(stored_text(data::keys::kMoney), data::coin_text(c.left));
    EXPECT_EQ(plays("PanelSound", "coin"), c.paid ? 1 : 0);
    EXPECT_EQ(clicks(), c.paid ? 0 : 1);
    EXPECT_EQ(shown("StartPanel"), !c.paid);
    EXPECT_EQ(shown("ShopPanel"), !c.paid);
  }
}

TEST_F(PanelTest, TuikaOpensTheAddCoinsPanelOnlyWhenNeitherPanelIsOpen) {
  load("stage1_n");
  panel().kei();
  EXPECT_TRUE(shown("PrizeListPanel"));
  panel().tuika();
  // One click from kei and one from tuika, which sounds even when it opens nothing.
  EXPECT_EQ(clicks(), 2);
  EXPECT_FALSE(shown("ShopPanel"));
  panel().keitoji();
  panel().tuika();
  // Only tuika added to the count: keitoji closes the list without a click.
  EXPECT_EQ(clicks(), 3);
  EXPECT_TRUE(shown("ShopPanel"));
  panel().tuikatoji();
  EXPECT_FALSE(shown("ShopPanel"));
}

TEST_F(PanelTest, PanelOperationsShowHideAndSound) {
  load("stage1_n");
  panel().kesi();  // no coins: the add-coins panel opens
  panel().kakintoji();
  EXPECT_FALSE(shown("ShopPanel"));
  panel().maji();
  EXPECT_TRUE(shown("ConfirmPanel"));
  panel().yameta();
  EXPECT_FALSE(shown("ConfirmPanel"));
  // Hidden by hand, so that modo has something to bring back.
  object("StartPanel").set_active(false);
  panel().modo();
  EXPECT_TRUE(shown("StartPanel"));
  panel().poti();
  panel().suberu();
  panel().suberu2();
  panel().suberu3();
  EXPECT_EQ(clicks(), 5);  // kesi, maji, yameta, poti, suberu
  EXPECT_EQ(plays("PanelSound", "arm_open"), 1);
  EXPECT_EQ(plays("PanelSound", "arm_close"), 1);
}

TEST_F(PanelTest, MakemoneyAddsThreeCoinsStoredAtOnceAndShownNextFrame) {
  data::Coins::set(e(), 5);
  load("stage1_n");
  panel().makemoney();
  EXPECT_EQ(stored_text(data::keys::kMoney), "8");
  EXPECT_EQ(text("CoinText"), "コイン:5");
  e().run_frame(kFrame);
  EXPECT_EQ(text("CoinText"), "コイン:8");
}

}  // namespace
