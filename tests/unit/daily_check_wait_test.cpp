// The daily check asks a real endpoint over the loopback through libcurl. An
// endpoint that takes the connection and never answers must not hold up a
// single frame: the lobby keeps running while the request waits, and the
// check ends quietly when the request gives up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "engine/engine.h"
#include "lobby/date2.h"
#include "device/http_server.h"
#include "platform/scripted_web.h"
#include "storage/settings_store.h"

namespace pm {
namespace {

TEST(DailyCheckWait, FramesRunWhileTheEndpointNeverAnswers) {
  std::atomic<bool> release{false};
  HttpServer silent("127.0.0.1", 0, [&](const std::string&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return HttpReply{200, "2026-12-23 12:00:00"};
  });

  app::TempDir dir;
  EngineSetup setup;
  setup.resources = PURUMOCHI_RESOURCE_DIR;
  setup.store = SettingsStore::open(dir.path() / "store.sqlite3");
  setup.config.set("date_url", silent.url("/test.php"));
  WebLimits limits;
  limits.total_timeout_ms = 3000;
  setup.web = make_web_transport(limits);
  app::add_backends(setup);
  Engine engine(app::game_registry(), std::move(setup));
  ASSERT_EQ(app::boot(engine), "");

  // Thirty lobby frames take a small part of the request's time limit. Had any
  // of them waited on the request, it would have run into the limit and the
  // check would already have ended.
  for (int i = 0; i < 30; ++i) engine.run_frame(1.0f / 60);
  auto* check = engine.find_component<lobby::date2>();
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->hajime);
  EXPECT_EQ(engine.log().count("daily check: the date request failed"), 0) << "a frame waited on the request";
  EXPECT_EQ(engine.store().committed("LastGetDate"), std::nullopt);

  // The request gives up at its time limit; the check ends with nothing stored.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (engine.log().count("daily check: the date request failed") == 0 && std::chrono::steady_clock::now() < give_up) {
    engine.run_frame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  release = true;
  EXPECT_EQ(engine.log().count("daily check: the date request failed"), 1);
  EXPECT_TRUE(check->hajime);
  EXPECT_EQ(engine.store().committed("LastGetDate"), std::nullopt);
  EXPECT_TRUE(engine.take_errors().empty());
}

}  // namespace
}  // namespace pm
