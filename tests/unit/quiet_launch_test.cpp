// A launch that changes nothing writes nothing: no store commit (each one is
// an fsync) and no rewrite of the device files, however long the lobby runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "platform/scripted_web.h"
#include "engine/engine.h"
#include "storage/settings_store.h"

namespace pm {
namespace {

constexpr float kFrame = 1.0f / 60;

std::unique_ptr<Engine> launch(const std::filesystem::path& dir) {
  EngineSetup setup;
  setup.resources = PURUMOCHI_RESOURCE_DIR;
  setup.store = SettingsStore::open(dir / "store.sqlite3");
  setup.data_dir = dir;
  auto web = std::make_unique<ScriptedWeb>();
  web->set_reply("2026-01-01 12:00:00");
  setup.web = std::move(web);
  app::add_backends(setup);
  auto engine = std::make_unique<Engine>(app::game_registry(), std::move(setup));
  EXPECT_EQ(app::boot(*engine), "");
  return engine;
}

std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(QuietLaunch, ALaterLaunchOnTheSameDayCommitsNothingInTenSecondsOfLobby) {
  app::TempDir dir;
  // The first run stores its tally, coins and day; the second marks "KOUGO".
  for (int run = 0; run < 2; ++run) {
    auto earlier = launch(dir.path());
    for (int i = 0; i < 600; ++i) earlier->run_frame(kFrame);
    EXPECT_GT(earlier->store().commits(), 0u);
    EXPECT_NE(earlier->store().committed("LastGetDate"), std::nullopt);
  }
  std::map<std::filesystem::path, std::pair<std::string, std::filesystem::file_time_type>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.is_regular_file() && entry.path().extension() != ".sqlite3")
      files[entry.path()] = {bytes_of(entry.path()), entry.last_write_time()};

  auto second = launch(dir.path());
  for (int i = 0; i < 600; ++i) second->run_frame(kFrame);
  EXPECT_EQ(second->active_scene(), "saisyo");
  EXPECT_EQ(second->store().commits(), 0u);
  EXPECT_FALSE(second->store().has_unsaved());
  for (const auto& [file, before] : files) {
    EXPECT_EQ(bytes_of(file), before.first) << file;
    EXPECT_EQ(std::filesystem::last_write_time(file), before.second) << file << " was rewritten";
  }
}

TEST(QuietLaunch, WritingTheCommittedValueStagesNothing) {
  app::TempDir dir;
  auto store = SettingsStore::open(dir.path() / "store.sqlite3");
  store->set_text("A", "x");
  store->set_int("TOG", 10);
  ASSERT_TRUE(store->save());
  ASSERT_EQ(store->commits(), 1u);

  store->set_text("A", "x");
  store->set_int("TOG", 10);
  store->remove("absent");
  EXPECT_FALSE(store->has_unsaved());
  ASSERT_TRUE(store->save());
  EXPECT_EQ(store->commits(), 1u);

  // A change taken back before the save leaves nothing to commit either.
  store->set_text("A", "y");
  store->set_text("A", "x");
  EXPECT_FALSE(store->has_unsaved());
  // The same text as an integer is a change of type, and is committed.
  store->set_text("TOG", "10");
  ASSERT_TRUE(store->save());
  EXPECT_EQ(store->commits(), 2u);
  EXPECT_EQ(store->get_text("TOG", "?"), "10");
}

}  // namespace
}  // namespace pm
