// A machine scene for the outcome and panel tests: the chute, the applause
// sensor and the panel of tests/data/scenes/machine_outcome.part, on a real
// store in a temporary directory, with the game's coin balance set per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/runtime.h"
#include "audio/audio_mixer.h"
#include "data/keys.h"
#include "data/ransu.h"
#include "data/tally.h"
#include "data/coins.h"
#include "machine/del.h"
#include "machine/gui.h"
#include "machine/imi.h"
#include "storage/settings_store.h"
#include "test_engine.h"

namespace pm::test {

class MachineSceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override { fresh(); }

  // A new engine on a new, empty store, coins 0: for each case of a table.
  void fresh() {
    engine_.reset();
    dir_ = std::make_unique<app::TempDir>();
    engine_ = make_engine<data::ransu, machine::del, machine::imi, machine::gui>(
        kTestResources, SettingsStore::open(dir_->path() / "store.sqlite3"));
  }

  Engine& e() { return *engine_; }

  // Stores `tally` under "A" as the lobby would have, builds `scene` and runs
  // its first frame, so every component has started.
  void load(const std::string& scene, const data::Tally& tally = never_won()) {
    e().store().set_text(data::keys::kTally, data::build_tally_text(tally));
    ASSERT_TRUE(e().save_store());
    ASSERT_EQ(e().load_scene_now(scene), "");
    e().run_frame(kFrame);
  }
  static data::Tally never_won() {
    data::Tally t;
    t.fill(-1);
    return t;
  }
  static data::Tally with_entry(int slot, std::int32_t entry) {
    data::Tally t = never_won();
    t[static_cast<std::size_t>(slot)] = entry;
    return t;
  }

  template <class T>
  T& only() {
    T* c = e().find_component<T>();
    if (!c) throw std::runtime_error(std::string("no live ") + T::kTypeName);
    return *c;
  }
  data::ransu& holder() { return only<data::ransu>(); }
  GameObject& object(std::string_view name) {
    auto all = e().find_all(name);
    if (all.size() != 1) throw std::runtime_error("expected one object named " + std::string(name));
    return *all.front();
  }
  bool shown(std::string_view name) { return object(name).shown(); }

  // A body tagged `tag` touches the chute; returns it (it goes at the end of the frame).
  GameObject& drop(const std::string& tag) {
    GameObject& body = *e().create_object("Body");
    body.set_tag(tag);
    only<machine::del>().on_contact_begin({&body, tag});
    return body;
  }

  // How many times the sound source on top-level object `source` started `clip`
  // (any clip when empty) since the scene loaded.
  int plays(std::string_view source, std::string_view clip = "") {
    int n = 0;
    for (const PlayedClip& p : e().audio().played())
      if (p.source == source && (clip.empty() || p.clip == clip)) ++n;
    return n;
  }

  // "A" as of the last completed save, read back as a tally.
  data::Tally stored_tally() {
    auto v = e().store().committed(data::keys::kTally);
    if (!v || !std::holds_alternative<std::string>(*v)) throw std::runtime_error("no tally stored");
    return data::parse_tally_text(std::get<std::string>(*v), nullptr);
  }
  std::string stored_text(std::string_view key) {
    auto v = e().store().committed(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<absent>";
  }

  std::unique_ptr<app::TempDir> dir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace pm::test
