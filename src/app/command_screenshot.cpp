// `purumochi screenshot SCENE FILE.png`: a scene drawn offscreen into a PNG.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/screenshot.h"

namespace pm::app {

namespace {

struct Screenshot {
  EngineOptions engine;
  std::string scene, file;
  std::vector<std::string> scripts;
  std::optional<Vec2> size;
};

int screenshot(Screenshot& s, std::ostream& out, std::ostream& err) {
  // Said before the drawing, and no directory is made for the picture.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::absolute(s.file, ec).parent_path();
  if (!fs::is_directory(folder, ec)) {
    err << "purumochi screenshot: cannot write " << s.file << ": there is no directory " << folder.string() << "\n";
    return 1;
  }
  std::optional<TempDir> temp;
  s.engine.runtime.data_dir = data_dir_or_temporary(s.engine, temp);
  auto engine = make_engine(s.engine.runtime);
  ScreenshotRequest request{s.scene, s.file, {s.scripts.begin(), s.scripts.end()}, s.size.value_or(Vec2{720, 1280})};
  return take_screenshot(*engine, request, out, err);
}

}  // namespace

CommandRun add_screenshot_command(CLI::App& cmd) {
  auto s = std::make_shared<Screenshot>();
  cmd.add_option("SCENE", s->scene, "the scene to draw")->required();
  cmd.add_option("FILE", s->file, "the PNG file to write")->required();
  cmd.add_option("--script", s->scripts, "a driver script that brings the scene to a state first (again: run after it)")
      ->type_name("SCRIPT")
      ->allow_extra_args(false);  // one script per --script, so SCENE and FILE may follow
  add_size_option(cmd, s->size, "picture size (default 720x1280)");
  add_engine_options(cmd, s->engine, "a temporary directory, removed at exit");
  add_lang_option(cmd, s->engine);
  return [s](std::ostream& out, std::ostream& err) { return screenshot(*s, out, err); };
}

}  // namespace pm::app
