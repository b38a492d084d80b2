// Scene files: any text is built, as scenes/fuzzed.scene beside the authored
// scenes and parts it may include, or refused with "FILE:LINE: ..."; a scene
// that was built runs a few frames. The engine is built once; each input is a
// new launch.
#include <algorithm>
#include <string>
#include <string_view>

#include "game_host.h"

namespace {
namespace fs = std::filesystem;

// scenes/ holds links to the authored files and the input; assets/ is the authored one.
fs::path make_resources() {
  const fs::path authored = PURUMOCHI_RESOURCE_DIR;
  const fs::path dir = pm::fuzz::scratch() / "resources";
  fs::create_directories(dir / "scenes");
  fs::create_directory_symlink(authored / "assets", dir / "assets");
  for (const auto& entry : fs::directory_iterator(authored / "scenes"))
    fs::create_symlink(entry.path(), dir / "scenes" / entry.path().filename());
  return dir;
}

// The authored scenes seed the run as they are (the corpus names scenes/):
// whatever name the first line declares, the input is loaded as "fuzzed".
std::string as_fuzzed_scene(std::string_view input) {
  std::string text(input);
  if (text.starts_with("scene ")) text.replace(0, std::min(text.find('\n'), text.size()), "scene fuzzed");
  return text;
}

constexpr int kFrames = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  static const fs::path resources = make_resources();
  static fuzz::GameHost host(resources);
  Engine& engine = host.launch();
  fuzz::write_file(resources / "scenes" / "fuzzed.scene", as_fuzzed_scene(fuzz::as_text(data, size)));
  engine.forget_scene_files();
  const std::string error = engine.load_scene_now("fuzzed");
  if (!error.empty()) {
    if (!error.starts_with("scenes/")) fuzz::fail("a refusal that names no file: " + error);
    return 0;
  }
  for (int i = 0; i < kFrames; ++i) engine.run_frame(1.0f / 60.0f);
  return 0;
}
