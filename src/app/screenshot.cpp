/*
 * Loads a scene, runs one frame and any scripts, then draws the resulting state offscreen and
 * writes it as a PNG. Order matters: the screen size is set before loading and the canvas size
 * before the first frame. The renderer opens only after the scripts pass, so a failing script is
 * reported even where offscreen rendering is unavailable.
 */
#include "app/screenshot.h"

#include <fstream>

#include "app/driver.h"
#include "app/runtime.h"
#include "content/register.h"
#include "render/offscreen.h"
#include "render/png_file.h"
#include "engine/text_format.h"
#include "ui/ui_layout.h"

namespace pm::app {

std::optional<Vec2> parse_size(const std::string& text) {
  // Splits at the first x: "720x1280" gives 720 and 1280, while a bare "720" is refused.
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  auto w = parse_int(text.substr(0, x)), h = parse_int(text.substr(x + 1));
  // Both sides must lie in 1 to kMaxPicturePixels inclusive, checked as integers before the
  // conversion to float.
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxPicturePixels || *h > kMaxPicturePixels) return std::nullopt;
  return Vec2{static_cast<float>(*w), static_cast<float>(*h)};
}

int take_screenshot(Engine& engine, const ScreenshotRequest& request, std::ostream& out, std::ostream& err) {
  std::string error;
  engine.set_screen_size(request.size);  // before the scene starts: the banner is sized from it
  if (request.scene == kFirstScene) {
    error = boot(engine);
  } else {
    // The same two steps as boot, for a scene other than the first.
    engine.reset_process();
    error = engine.load_scene_now(request.scene);
  }
  if (!error.empty()) {
    err << "purumochi screenshot: " << error << "\n";
    return Driver::kScriptError;
  }
  // The picture's canvas, from the first frame on: layout-dependent components see it.
  engine.set_canvas_size(canvas_view(engine).size);
  engine.run_frame(1.0f / 60);  // start steps, as the first frame of a launch runs them
  Driver driver(engine, out, err);
  for (const auto& script : request.scripts) {
    std::ifstream in(script);
    if (!in) {
      err << script.string() << ": cannot be read\n";
      return Driver::kScriptError;
    }
    // The first script that does not pass ends the run before a picture is written, and its code
    // becomes the exit status.
    if (int code = driver.run(in, script.string()); code != Driver::kPassed) return code;
  }
  auto renderer = OffscreenRenderer::open(request.size, engine.log(), error);
  if (!renderer) {
    err << "purumochi screenshot: no offscreen rendering: " << error << "\n";
    return 3;
  }
  content::add_pictures(renderer->pictures());
  const Picture picture = renderer->render(engine);
  if (!write_png(picture, request.file, &error)) {
    err << "purumochi screenshot: " << error << "\n";
    return Driver::kScriptError;
  }
  out << "wrote " << request.file.string() << " (" << picture.width << "x" << picture.height << ", scene "
      << engine.active_scene() << ")\n";
  return 0;
}

}  // namespace pm::app
