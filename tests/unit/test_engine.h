// An engine for tests: the platform's component types plus the test's own, over
// a resource tree (by default the test scenes in tests/data) and an optional store.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/backends_setup.h"
#include "audio/audio_mixer.h"
#include "engine/engine.h"
#include "storage/settings_store.h"
#include "render/engine_types.h"
#include "ui/ui.h"
#include "content/register.h"

namespace pm::test {

inline const std::filesystem::path kTestResources = PURUMOCHI_TEST_DIR "/data";

template <class... Types>
std::unique_ptr<Engine> make_engine(std::filesystem::path resources = kTestResources,
                                    std::unique_ptr<SettingsStore> store = nullptr) {
  Registry registry;
  register_engine_types(registry);
  (registry.add<Types>(), ...);
  EngineSetup setup;
  setup.resources = std::move(resources);
  setup.store = std::move(store);
  app::add_backends(setup);
  auto engine = std::make_unique<Engine>(std::move(registry), std::move(setup));
  content::add_sounds(engine->audio().clips());
  return engine;
}

// Each coordinate of `got` within `tol` of `want`.
inline ::testing::AssertionResult near(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
  if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                       << want.x << ", " << want.y << ", " << want.z << ")";
}

}  // namespace pm::test
