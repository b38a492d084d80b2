// An engine for tests: the platform's component types plus the test's own, over
// a resource tree (by default the test scenes in tests/data) and an optional store.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine.h"
#include "platform/ui.h"

namespace pm::test {

inline const std::filesystem::path kTestResources = PURUMOCHI_TEST_DIR "/data";

template <class... Types>
std::unique_ptr<Engine> make_engine(std::filesystem::path resources = kTestResources,
                                    std::unique_ptr<SettingsStore> store = nullptr) {
  Registry registry;
  register_platform_types(registry);
  (registry.add<Types>(), ...);
  EngineSetup setup;
  setup.resources = std::move(resources);
  setup.store = std::move(store);
  return std::make_unique<Engine>(std::move(registry), std::move(setup));
}

}  // namespace pm::test
