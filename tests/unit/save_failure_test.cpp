// A disk that fills during play: the saves fail, the player is told, the game
// keeps trying every second, and nothing that was staged is lost once space
// comes back.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "engine/engine.h"
#include "failing_vfs.h"
#include "lobby/ikerude.h"
#include "storage/settings_store.h"
#include "test_engine.h"

namespace pm {
namespace {

// One engine runs with its store on a file whose disk can be made to refuse writes, so the same
// session passes from saved to failing and back. What is staged and what is committed are read
// separately: while writes are refused, get_text gives the new value and committed the old one. A
// second store opened at the end reads what truly reached the file.
constexpr float kFrame = 1.0f / 60;

void run_seconds(Engine& e, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) e.run_frame(kFrame);
}

bool notice_shown(Engine& e) {
  GameObject* notice = e.find("SaveNotice");
  return notice != nullptr && notice->shown();
}

TEST(SaveFailure, AFullDiskIsShownRetriedAndLosesNothing) {
  test::FailingVfs vfs;
  app::TempDir dir;
  const auto file = dir.path() / "store.sqlite3";
  EngineSetup setup;
  setup.resources = PURUMOCHI_RESOURCE_DIR;
  setup.store = SettingsStore::open(file);
  app::add_backends(setup);
  Engine engine(app::game_registry(), std::move(setup));
  ASSERT_EQ(app::boot(engine), "");
  run_seconds(engine, 2);
  ASSERT_EQ(engine.store().committed("MONEY"), StoredValue{std::string("20")});
  EXPECT_FALSE(notice_shown(engine));

  vfs.full = true;
  auto* lobby = engine.find_component<lobby::ikerude>();
  ASSERT_NE(lobby, nullptr);
  for (int i = 0; i < 3; ++i) lobby->pluscoin();
  lobby->tog();
  run_seconds(engine, 3.5f);
  EXPECT_TRUE(engine.store_failing());
  EXPECT_TRUE(notice_shown(engine));
  EXPECT_EQ(engine.store().committed("MONEY"), StoredValue{std::string("20")});
  EXPECT_EQ(engine.store().get_text("MONEY", ""), "35");
  EXPECT_GE(vfs.refused, 4) << "retried about once a second";
  EXPECT_EQ(engine.log().count("settings store not saved"), 1) << "one line for one fault";

  vfs.full = false;
  run_seconds(engine, 1.1f);
  EXPECT_FALSE(engine.store_failing());
  EXPECT_FALSE(notice_shown(engine));
  EXPECT_EQ(engine.log().count("settings store saved again"), 1);
  EXPECT_EQ(engine.store().committed("MONEY"), StoredValue{std::string("35")});

  auto reopened = SettingsStore::open(file);
  EXPECT_EQ(reopened->get_text("MONEY", ""), "35");
  EXPECT_EQ(reopened->get_int("TOG", 0), 10);
}

// The engine alone, so that its tries are the only writes: the first when
// the save fails, then one a second, each a second after the one before.
TEST(SaveFailure, AFailedSaveIsTriedAgainOnceASecond) {
  test::FailingVfs vfs;
  app::TempDir dir;
  auto engine = test::make_engine<>(test::kTestResources, SettingsStore::open(dir.path() / "store.sqlite3"));
  vfs.full = true;
  engine->store().set_int("TOG", 3);
  ASSERT_FALSE(engine->save_store());
  std::vector<double> tries{engine->time()};
  for (int i = 0, refused = vfs.refused; i < static_cast<int>(4.5f * 60); ++i) {
    engine->run_frame(kFrame);
    if (vfs.refused != std::exchange(refused, vfs.refused)) tries.push_back(engine->time());
  }
  ASSERT_EQ(tries.size(), 5u) << "the failed save and a try each second";
  for (std::size_t i = 1; i < tries.size(); ++i) EXPECT_NEAR(tries[i] - tries[i - 1], 1.0, kFrame) << "try " << i;
  EXPECT_EQ(engine->log().count("settings store not saved"), 1);
}

}  // namespace
}  // namespace pm
