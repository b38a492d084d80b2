// The config file: any text is read or refused with a ConfigError, and a
// config that was read answers every key it declares.
#include "engine/config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  static const Config defaults = Config::defaults();
  try {
    const Config config = Config::parse(fuzz::as_text(data, size), "config", defaults);
    for (const ConfigKey& key : Config::keys()) {
      (void)config.get(key.name);
      (void)config.origin(key.name);
    }
  } catch (const ConfigError&) {
  }
  return 0;
}
