// `purumochi screenshot`: a scene brought to a state by a driver script and
// drawn offscreen into a PNG file.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/math.h"

namespace pm {
class Engine;
}  // namespace pm

namespace pm::app {

struct ScreenshotRequest {
  std::string scene;
  std::filesystem::path file;
  std::vector<std::filesystem::path> scripts;  // run in order, by one driver
  Vec2 size{720, 1280};
};

// Returns a process exit status: 0 written, 1 the script's expectation
// failed, 2 a bad request, script or scene, 3 no offscreen rendering here.
int take_screenshot(Engine& engine, const ScreenshotRequest& request, std::ostream& out, std::ostream& err);

// "WxH" as a size, or nullopt.
std::optional<Vec2> parse_size(const std::string& text);

}  // namespace pm::app
