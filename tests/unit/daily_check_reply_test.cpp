// Whatever the date endpoint sends back reaches the log as one readable line:
// its bytes escaped, never as they came.
#include <gtest/gtest.h>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "platform/scripted_web.h"
#include "engine/engine.h"
#include "engine/utf8.h"
#include "storage/settings_store.h"

namespace pm {
namespace {

TEST(DailyCheckReply, AReplyThatIsNoDateIsLoggedEscaped) {
  app::TempDir dir;
  EngineSetup setup;
  setup.resources = PURUMOCHI_RESOURCE_DIR;
  setup.store = SettingsStore::open(dir.path() / "store.sqlite3");
  setup.data_dir = dir.path();
  auto web = std::make_unique<ScriptedWeb>();
  // A byte-order mark of UTF-16, a terminal escape and a line break.
  web->set_reply(std::string("\xff\xfe" "2\x00" "0\x00", 6) + "\x1b[2J\nforged line");
  setup.web = std::move(web);
  app::add_backends(setup);
  Engine engine(app::game_registry(), std::move(setup));
  ASSERT_EQ(app::boot(engine), "");
  for (int i = 0; i < 10; ++i) engine.run_frame(1.0f / 60);

  std::string line;
  for (const std::string& l : engine.log().lines())
    if (l.find("not a date and time") != std::string::npos) line = l;
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find("\\xff\\xfe2\\x000\\x00\\x1b[2J\\nforged line"), std::string::npos) << line;
  EXPECT_TRUE(valid_utf8(line)) << line;
  for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
}

}  // namespace
}  // namespace pm
