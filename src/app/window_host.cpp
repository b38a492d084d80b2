#include "app/window_host.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/runtime.h"
#include "backends/ad_network.h"
#include "audio/audio_device.h"
#include "content/app_icon.h"
#include "content/register.h"
#include "render/picture_library.h"
#include "render/renderer.h"
#include "ui/ui_input.h"
#include "ui/ui_layout.h"
#include "render/window.h"

namespace pm::app {

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The most memory this process has held, from the kernel's own count.
long peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}

// Feeds one frame's window events to the UI and the app's pause events.
class EventRouter {
 public:
  EventRouter(Engine& engine, UiInput& input) : engine_(engine), input_(input) {}

  // False when the player closed the window.
  bool route(const std::vector<WindowEvent>& events, const CanvasView& view, const UiInput::Elements& elements) {
    for (const WindowEvent& e : events) {
      if (to_ads(e, view)) continue;
      switch (e.kind) {
        case WindowEvent::Kind::quit: return false;
        case WindowEvent::Kind::pointer_down: input_.pointer_down(view.to_canvas(e.position), elements); break;
        case WindowEvent::Kind::pointer_up: input_.pointer_up(view.to_canvas(e.position), elements); break;
        case WindowEvent::Kind::key_down:
          input_.key_down({e.key, e.shift, e.repeat}, elements);
          break;
        case WindowEvent::Kind::key_up: input_.key_up(e.key); break;
        case WindowEvent::Kind::text: input_.text_input(e.text); break;
        case WindowEvent::Kind::text_editing: input_.text_editing(e.text); break;
        case WindowEvent::Kind::hidden:
          if (!in_background_) {
            in_background_ = true;
            input_.cancel();
            engine_.pause();
          }
          break;
        case WindowEvent::Kind::shown:
          if (in_background_) {
            in_background_ = false;
            engine_.resume();
          }
          break;
      }
    }
    return true;
  }

  // After each frame: an ad that has just covered the screen lets go of
  // whatever the player was holding beneath it.
  void notice_ads() {
    const bool shown = engine_.ads().screen().shown.has_value();
    if (shown && !overlay_seen_) input_.cancel();
    overlay_seen_ = shown;
  }

 private:
  // True when the event belongs to an ad and must not reach the UI. A shown
  // ad takes every pointer and key (Escape too: it cannot be skipped); the
  // banner takes presses on its strip, and opens nothing.
  bool to_ads(const WindowEvent& e, const CanvasView& view) {
    using K = WindowEvent::Kind;
    const bool pointer = e.kind == K::pointer_down || e.kind == K::pointer_up;
    const bool keys = e.kind == K::key_down || e.kind == K::key_up || e.kind == K::text || e.kind == K::text_editing;
    if (!pointer && !keys) return false;
    AdNetwork& ads = engine_.ads();
    const AdScreen screen = ads.screen();
    if (screen.shown) {
      if (!overlay_seen_) {
        input_.cancel();
        overlay_seen_ = true;
      }
      banner_pressed_ = false;
      const bool on_close = ad_overlay_layout(view.size).close.contains(view.to_canvas(e.position));
      if (e.kind == K::pointer_up && on_close && ads.press_close()) overlay_seen_ = false;  // the next ad lets go again
      return true;
    }
    if (!pointer) return false;
    if (e.kind == K::pointer_up) return std::exchange(banner_pressed_, false);
    if (!screen.banner) return false;
    const Vec2 p = view.to_canvas(e.position);
    const float h = static_cast<float>(screen.banner->height) / view.scale;
    const bool on_strip = screen.banner_position == AdPosition::top ? p.y >= view.size.y - h : p.y <= h;
    banner_pressed_ = on_strip;  // its release is the banner's too
    return on_strip;
  }

  Engine& engine_;
  UiInput& input_;
  bool in_background_ = false;
  bool overlay_seen_ = false;
  bool banner_pressed_ = false;
};

}  // namespace

int play_in_window(Engine& engine, const PlayOptions& options, std::ostream& out, std::ostream& err,
                   std::string& why) {
  std::string error;
  WindowSetup setup;
  setup.title = "ぷるもち";
  setup.size = options.size;
  setup.offscreen = options.offscreen;
  setup.icon = pictures::paint_app_icon(64);
  auto window = Window::open(setup, why);
  if (!window) return kNoWindow;
  PictureLibrary pictures;
  content::add_pictures(pictures);
  auto renderer = Renderer::create(engine.log(), pictures, error);
  if (!renderer) {
    err << "purumochi: " << error << "\n";
    return 1;
  }
  std::unique_ptr<AudioDevice> sound;
  engine.log().write("window: " + window->description() + (window->vsync() ? ", vsync" : ", no vsync"));
  // The window is the whole screen, all of it safe; set before the scenes
  // start, since the banner is sized from it.
  engine.set_screen_size(window->pixel_size());
  if (std::string e = boot(engine); !e.empty()) {
    err << "purumochi: " << e << "\n";
    return 1;
  }

  UiInput input;
  EventRouter router(engine, input);
  UiInput::Elements elements;  // what the player saw last frame: input hits those
  std::vector<double> frame_ms;
  double first_frame_ms = -1;
  Clock::time_point last = Clock::now();
  for (long frame = 0; options.max_frames == 0 || frame < options.max_frames; ++frame) {
    const Clock::time_point begin = Clock::now();
    const Vec2 pixels = window->pixel_size();
    if (pixels.x != engine.screen_size().x || pixels.y != engine.screen_size().y) engine.set_screen_size(pixels);
    const CanvasView view = canvas_view(engine);
    engine.set_canvas_size(view.size);
    if (!router.route(window->poll(), view, elements)) break;
    input.update();
    window->set_text_input(input.editing() != nullptr);

    // Real time passes, but a long stall (a dragged window) counts as one short frame.
    const float dt = static_cast<float>(std::clamp(ms_between(last, begin) / 1000.0, 0.0, 0.1));
    last = begin;
    engine.run_frame(frame == 0 ? 1.0f / 60 : dt);
    router.notice_ads();
    for (const std::string& e : engine.take_errors()) err << "purumochi: " << e << "\n";

    elements = layout_ui(engine, view.size);
    UiOverlay overlay;
    overlay.focused = input.focused();
    overlay.editing = input.editing() ? &input.editing()->object() : nullptr;
    overlay.composition = input.composition();
    overlay.caret_visible = static_cast<long>(engine.unscaled_time() * 2) % 2 == 0;
    renderer->draw(engine, elements, view, pixels, overlay);
    window->present();
    const Clock::time_point end = Clock::now();
    if (frame == 0) {
      first_frame_ms = ms_between(options.launched, end);
      // Looking for a sound device can take a tenth of a second, so it waits
      // until the player sees the first frame; the mixer keeps what was asked
      // to play meanwhile. Without a device the game plays on, silent, and the
      // device says so once.
      sound = AudioDevice::open(engine.audio(), engine.log());
    }
    frame_ms.push_back(ms_between(begin, end));

    // Hold the engine's frame rate where vsync does not (offscreen, or a
    // target below the display's rate).
    const int fps = engine.target_frame_rate();
    if (fps > 0) {
      const auto budget = std::chrono::duration<double>(1.0 / fps);
      const auto spent = Clock::now() - begin;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  // The last chance for what is still staged: say so when it is lost.
  const bool saved = engine.save_store();
  if (!saved) err << "purumochi: the progress could not be saved (" << engine.store().path().string() << "); see the log\n";

  if (options.stats && !frame_ms.empty()) {
    std::vector<double> sorted = frame_ms;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
    out << "window: " << window->description() << "\n"
        << "launch to first frame shown: " << first_frame_ms << " ms\n"
        << "frames: " << frame_ms.size() << ", work per frame median " << at(0.5) << " ms, p99 " << at(0.99)
        << " ms\n"
        << "peak resident memory: " << peak_resident_kib() / 1024.0 << " MB\n";
  }
  return saved ? 0 : 1;
}

}  // namespace pm::app
