/*
 * Feeds machine descriptions to the table reader as in-memory text and checks what comes back,
 * then does the same for the built-in table and for a file on disk. The cases start from one valid
 * description, and a small text substitution breaks or alters it, so a refusal can be traced to
 * that edit. A reading result carries either machines or an error, which is why the tests look at
 * the error before they index the machines. The drawing test forces the random source's next
 * value, so its outcomes don't depend on the seed.
 */
#include "data/machine_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/runtime.h"
#include "app/session.h"
#include "content/picture_recipes.h"
#include "data/catalogue.h"
#include "engine/random.h"

namespace {

using pm::data::read_machine_table;

// One well-formed machine; the cases below each break one thing in it.
constexpr const char* kGood = R"(machine 1
  scene stage1_n
  picture stage1
  title "ステージ1 ノーマル台"
  book_title ステージ1
  coins_per_play 1
  cost_text "消費コイン 1"
  market_text "商品相場 3コイン"
  sign ノーマル台 ff8fb8 f0507e ffffff
  plate "ステージ1 ノーマル台" カプセル ff8fb8 d0406e
  card ffd3e1 f08fb0
  capsules 10 draw 8
    deal E 5
    deal S 1
  rig
    roll 1 49 up_to 7
    roll 1 9
    forgive 1
  prizes ranks
    prize E e1 "景品相場 1コイン" 1
    prize D d1 "景品相場 2コイン" 2
    prize C c1 "景品相場 3コイン" 3
    prize B b1 "景品相場 4コイン" 4
    prize A a1 "景品相場 7コイン" 7
    prize S s1 "景品相場 10コイン" 10
  board ffc0d6 f0507e capsule
)";

// Swaps the first occurrence of `from` only. If the text is absent the running test fails, so an
// edit to kGood that leaves a case's pattern behind shows up here instead of as a case that
// silently reads the unbroken text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The table is indexed from zero while the machines count from one, so m[4] is machine 5.
TEST(MachineTable, TheBuiltInFileReadsAndHoldsEveryMachineAndItsPrizes) {
  ASSERT_EQ(pm::data::machine_table_error(), "");
  // Fatal, because the checks below index up to m[4] and need at least five machines.
  ASSERT_GE(pm::data::stage_count(), 5);
  // Six slots a machine, one for each prize: five machines would make 30.
  EXPECT_EQ(pm::data::catalogue_slots(), 6 * pm::data::stage_count());
  const auto& m = pm::data::machines();
  EXPECT_TRUE(m[0].stocking && m[1].stocking && m[4].stocking);
  EXPECT_FALSE(m[2].stocking || m[3].stocking);
  EXPECT_TRUE(m[1].stocking->first_is_s);
  EXPECT_EQ(m[1].stocking->draw_last, 40);
  EXPECT_TRUE(m[2].variants);
  EXPECT_EQ(m[4].rig.fixed, 1);
  EXPECT_EQ(m[3].rig.forgive, 1);
  EXPECT_FALSE(m[2].rig.forgive);
  EXPECT_EQ(m[0].sign.text, "ノーマル台");
  EXPECT_EQ(m[0].sign.top, 0xff8fb8u);
  EXPECT_EQ(m[4].board.motif, "bolt");
  EXPECT_EQ(pm::pictures::board_motif_fault(m), "");
}

// Machine 1 takes slots 1 to 6 in the order of its prize lines, so the E prize opens the range and
// the S prize closes it.
TEST(MachineTable, AGoodRowReadsWithItsSlotsCountedFromOne) {
  const auto t = read_machine_table(kGood, "m.data");
  ASSERT_EQ(t.error, "");
  ASSERT_EQ(t.machines.size(), 1u);
  const auto& m = t.machines[0];
  EXPECT_EQ(m.prizes.front().slot, 1);
  EXPECT_EQ(m.prizes.back().slot, 6);
  EXPECT_EQ(m.prizes.back().rank, pm::data::Rank::S);
  EXPECT_EQ(m.plate.deep, 0xd0406eu);
  // A rig that rolls reports a fair value; the fixed rig further down reports none.
  EXPECT_EQ(m.rig.fair_value(), 1);
}

// Each fault names the file, the line and what is wrong, and yields no machines.
TEST(MachineTable, AFaultyFileIsRefusedWithWhereAndWhy) {
  // `message` is looked for anywhere in the error, so a case may give only the part that matters,
  // as the repeated scene does without its line.
  struct Case {
    const char* fault;
    std::string text;
    std::string message;
  };
  // The two-machine control: both the number and the scene change in the second copy. The gap and
  // repeated-scene cases each get one of these wrong, so this text has to read without error for
  // them to prove anything.
  const std::string two = std::string(kGood) + replaced(replaced(kGood, "machine 1", "machine 2"), "stage1_n", "stage2_n");
  const Case cases[] = {
      {"empty", "# nothing\n", "m.data: no machine rows"},
      {"out of order", replaced(kGood, "machine 1", "machine 2"), "m.data:1: machine 2 out of order"},
      {"a gap", std::string(kGood) + replaced(kGood, "machine 1", "machine 3"), "m.data:27: machine 3 out of order"},
      {"no scene", replaced(kGood, "  scene stage1_n\n", ""), "m.data:1: machine 1 has no 'scene' line"},
      {"a scene twice", std::string(kGood) + replaced(kGood, "machine 1", "machine 2"), "scene 'stage1_n' is another machine's"},
      {"a key twice", replaced(kGood, "  picture stage1\n", "  picture stage1\n  picture stage9\n"), "m.data:4: 'picture' given twice"},
      {"an unknown line", replaced(kGood, "  picture stage1\n", "  picture stage1\n  colour red\n"), "m.data:4: unknown line 'colour'"},
      {"a bad number", replaced(kGood, "coins_per_play 1", "coins_per_play one"), "m.data:6: 'one' is not a whole number"},
      {"a free play", replaced(kGood, "coins_per_play 1", "coins_per_play 0"), "m.data:6: '0' is below 1"},
      {"a bad colour", replaced(kGood, "card ffd3e1", "card ffd3e"), "m.data:11: 'ffd3e' is not a colour"},
      {"a short sign", replaced(kGood, " ff8fb8 f0507e ffffff", " ff8fb8"), "m.data:9: 'sign' takes 4 values, not 2"},
      {"draws past the capsules", replaced(kGood, "capsules 10 draw 8", "capsules 10 draw 11"), "m.data:12: deals draw from ball1 to ball11"},
      {"more ranks than capsules", replaced(kGood, "deal E 5", "deal E 8"), "m.data:12: deals 9 ranks onto 8 capsules"},
      {"too many capsules", replaced(kGood, "capsules 10 draw 8", "capsules 100 draw 8"), "m.data:12: at most 99 capsules"},
      {"a bad rank", replaced(kGood, "deal E 5", "deal Z 5"), "m.data:13: 'Z' is not a rank"},
      {"an unreachable roll", replaced(kGood, "roll 1 49 up_to 7", "roll 1 49"), "m.data:17: this roll follows one without a drop limit"},
      {"a limited last roll", replaced(kGood, "    roll 1 9\n", ""), "m.data:16: the last roll has a drop limit"},
      {"an empty rig", replaced(replaced(replaced(kGood, "    roll 1 49 up_to 7\n", ""), "    roll 1 9\n", ""), "    forgive 1\n", ""),
       "m.data:15: the rig has neither a roll nor a fixed value"},
      {"a fixed rig that rolls", replaced(kGood, "forgive 1", "fixed 1"), "m.data:15: a fixed rig draws nothing"},
      {"a backwards roll", replaced(kGood, "roll 1 9", "roll 9 1"), "m.data:17: the roll's high end is below its low end"},
      {"five prizes", replaced(kGood, "    prize S s1 \"景品相場 10コイン\" 10\n", ""), "m.data:19: a machine has 6 prizes (ranks E to S), not 5"},
      {"a bad mode", replaced(kGood, "prizes ranks", "prizes colours"), "m.data:19: expected 'prizes ranks' or 'prizes variants'"},
      {"an unreadable line", replaced(kGood, "title \"ステージ1 ノーマル台\"", "title \"ステージ1"), "m.data:4:"},
  };
  ASSERT_EQ(read_machine_table(two, "m.data").error, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const auto t = read_machine_table(c.text, "m.data");
    EXPECT_NE(t.error.find(c.message), std::string::npos) << t.error;
    EXPECT_TRUE(t.machines.empty());
  }
}

// The drop count picks the roll and is passed by reference, since a forgiven draw also changes it.
// With kGood, counts up to and including 7 use 1 to 49, and from 8 on the roll is 1 to 9.
TEST(MachineTable, TheRigDrawsByTheDropCountAndForgivesLate) {
  const auto t = read_machine_table(kGood, "m.data");
  ASSERT_EQ(t.error, "");
  const pm::data::Rig& rig = t.machines[0].rig;
  pm::Random random(7);
  struct Case {
    int drops, forced, value, drops_after;
  };
  // Early the wide roll (a 1 is not forgiven there), late the narrow one, whose 1 starts the count again.
  const Case cases[] = {{0, 1, 1, 0}, {7, 1, 1, 7}, {7, 40, 40, 7}, {8, 1, 1, 0}, {8, 5, 5, 8}, {20, 9, 9, 20}};
  // The pairs either side of the limit pin it down: 40 at 7 drops fits only the wide roll, while a
  // 1 leaves the count at 7 but sets it from 8 to 0. A 5 at 8 drops shows that other values leave
  // the count alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.drops) + " drops, " + std::to_string(c.forced));
    random.force(c.forced);
    int drops = c.drops;
    EXPECT_EQ(rig.draw(random, drops), c.value);
    EXPECT_EQ(drops, c.drops_after);
    EXPECT_EQ(random.take_error(), "") << "the forced value was inside the roll drawn";
  }
  // A fixed rig draws nothing.
  const auto fixed = read_machine_table(
      replaced(replaced(replaced(kGood, "    roll 1 49 up_to 7\n", ""), "    roll 1 9\n", ""), "forgive 1", "fixed 1"), "m.data");
  // Both rolls had to go along with the forgive line, because a fixed rig that still has rolls is
  // refused.
  ASSERT_EQ(fixed.error, "");
  random.force(3);
  int drops = 4;
  // The waiting 3 must not come out here: the result is the fixed 1, and the next real draw below
  // picks up the 3.
  EXPECT_EQ(fixed.machines[0].rig.draw(random, drops), 1);
  EXPECT_EQ(random.range(1, 9), 3) << "the forced value is still waiting";
  EXPECT_EQ(fixed.machines[0].rig.fair_value(), std::nullopt);
}

}  // namespace

namespace {

// check-scenes reads the file beside the scenes: a machine whose scene or
// board motif is not there, or a file that is not there, fails it by name.
TEST(MachineTable, TheCheckOfTheFileBesideTheScenesNamesAMissingScene) {
  pm::app::TempDir dir;
  const auto path = dir.path() / "machines.data";
  // Nothing has been written at this path yet, so this is the unreadable-file case and has to come
  // before the first write.
  EXPECT_NE(pm::app::check_machines_file(path, {"stage1_n"}).find("cannot read"), std::string::npos);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // check opens the file.
  std::ofstream(path) << kGood;
  // A scene that no machine plays, such as saisyo, is no fault; only the machines' own scenes must
  // be listed.
  EXPECT_EQ(pm::app::check_machines_file(path, {"saisyo", "stage1_n"}), "");
  EXPECT_NE(pm::app::check_machines_file(path, {"saisyo"}).find("machine 1 plays the scene 'stage1_n', which is not in scenes/"),
            std::string::npos);
  // Replaces the earlier contents. The scene is listed this time, so the motif is the only thing
  // left to complain about.
  std::ofstream(path) << replaced(kGood, "f0507e capsule", "f0507e moon");
  EXPECT_NE(pm::app::check_machines_file(path, {"stage1_n"}).find("machine 1's board names the motif 'moon'"), std::string::npos);
}

}  // namespace
