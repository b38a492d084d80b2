// The shapes of screen players bring, and a game booted on one as a player
// meets it: the lobby with the banner's first load under way.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/runtime.h"
#include "engine/engine.h"
#include "ui/ui_layout.h"

namespace pm::test {

struct ScreenShape {
  const char* name;
  Vec2 pixels;
  ScreenRect safe;
};

inline constexpr ScreenShape kScreenShapes[] = {
    {"phone 9:16", {720, 1280}, {0, 0, 720, 1280}},
    {"notched phone", {1080, 2340}, {0, 102, 1080, 2106}},
    {"tall phone 9:20", {1440, 3200}, {0, 0, 1440, 3200}},
    {"tablet 3:4", {1536, 2048}, {0, 0, 1536, 2048}},
    {"desktop 16:9", {1280, 720}, {0, 0, 1280, 720}},
};

// Booted on the screen, storing under `data`, with 1.2 s of the lobby run.
inline std::unique_ptr<Engine> lobby_on_screen(const app::TempDir& data, const ScreenShape& shape) {
  app::RuntimeOptions options;
  options.data_dir = data.path();
  auto engine = app::make_engine(options);
  engine->set_screen_size(shape.pixels);
  engine->set_safe_area(shape.safe);
  engine->set_canvas_size(canvas_view(*engine).size);
  EXPECT_EQ(app::boot(*engine), "");
  for (int i = 0; i < 72; ++i) engine->run_frame(1.0f / 60);
  return engine;
}

}  // namespace pm::test
