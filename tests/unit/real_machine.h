// The game's own engine, as the app builds it, on a fresh store in a
// temporary directory, with one of the real scenes loaded.
#pragma once

#include <memory>
#include <string>

#include "app/runtime.h"
#include "engine/engine.h"

namespace pm::test {

struct RealMachine {
  app::TempDir dir;
  std::unique_ptr<Engine> engine;

  // "" once `scene` is loaded and its first frame has run, or what failed.
  std::string load(const std::string& scene) {
    app::RuntimeOptions options;
    options.data_dir = dir.path();
    engine = app::make_engine(options);
    if (std::string e = app::boot(*engine); !e.empty()) return "boot: " + e;
    if (std::string e = engine->load_scene_now(scene); !e.empty()) return scene + ": " + e;
    engine->run_frame(1.0f / 60);
    return "";
  }
};

}  // namespace pm::test
