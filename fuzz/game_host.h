// One headless engine over the real game, built once per process, for the
// targets that run scenes and scripts. Building it (the registry, the synthesised
// sounds, the store) costs far more than an input, so each input instead
// starts a new launch: process-wide values reset, a fresh empty store, and a
// wall clock that starts again at the headless epoch. The schedule, scores and
// accounts stay in memory (no data directory) and carry over.
#pragma once

#include <filesystem>
#include <memory>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "audio/audio_mixer.h"
#include "content/register.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "fuzz_support.h"
#include "storage/settings_store.h"

namespace pm::fuzz {

class GameHost {
 public:
  // `resources` holds scenes/ and assets/.
  explicit GameHost(const std::filesystem::path& resources) : data_(scratch() / "data") {
    std::filesystem::create_directories(data_);
    EngineSetup setup;
    setup.resources = resources;
    setup.store = open_store();
    setup.local_clock = [this] {
      const double since = engine_->time() - launch_time_;
      return headless_epoch().plus({static_cast<std::int64_t>(since * 1e6)});
    };
    app::add_backends(setup);
    engine_ = std::make_unique<Engine>(app::game_registry(), std::move(setup));
    content::add_sounds(engine_->audio().clips());
  }

  // A new launch over an empty store; nothing is loaded yet.
  Engine& launch() {
    engine_->reset_process();
    engine_->replace_store(nullptr);  // closes the file before it goes
    engine_->replace_store(open_store());
    engine_->log().clear();
    (void)engine_->take_errors();
    launch_time_ = engine_->time();
    return *engine_;
  }

  Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<SettingsStore> open_store() {
    const std::filesystem::path file = data_ / "store.sqlite3";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file.string() + suffix);
    return SettingsStore::open(file);
  }

  std::filesystem::path data_;
  std::unique_ptr<Engine> engine_;
  double launch_time_ = 0;
};

}  // namespace pm::fuzz
