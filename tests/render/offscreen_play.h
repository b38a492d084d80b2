// A game played in an invisible window, for the replay tests: the controls
// pressed as a player presses them, the frames run by the window's own loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/runtime.h"
#include "app/window_host.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "ui/ui.h"

namespace pm::test {

// An engine over the store in `dir`, for an offscreen window or renderer.
inline std::unique_ptr<Engine> engine_over(const std::filesystem::path& dir) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  app::RuntimeOptions runtime;
  runtime.data_dir = dir;
  return app::make_engine(runtime);
}

// Presses (down) or lets go over (up) the shown control `name`.
inline void hold(Engine& engine, const char* name, bool down) {
  GameObject* o = engine.find(name);
  ASSERT_NE(o, nullptr) << name;
  auto* b = o->get<Button>();
  ASSERT_NE(b, nullptr) << name;
  down ? b->pointer_down() : b->pointer_up(true);
}

// `engine` in a 360x640 offscreen window with `options`, the lobby booted.
struct OffscreenPlay {
  OffscreenPlay(Engine& engine, app::PlayOptions options) {
    options.size = {360, 640};
    options.offscreen = true;
    std::string why;
    int status = 0;
    play = app::WindowPlay::start(engine, options, err, why, status);
    EXPECT_TRUE(play) << why << err.str();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(play->frame());
  }
  std::ostringstream err;
  std::unique_ptr<app::WindowPlay> play;
};

}  // namespace pm::test
