#include "app/window_host.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/frame_pace.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "app/win_replay.h"
#include "backends/ad_network.h"
#include "backends/leaderboard.h"
#include "audio/audio_device.h"
#include "content/app_icon.h"
#include "content/register.h"
#include "engine/engine.h"
#include "render/picture_library.h"
#include "render/renderer.h"
#include "services/PauseMenu.h"
#include "services/PlayerSettings.h"
#include "storage/settings_store.h"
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

// The scene's pause menu, when it has one.
services::PauseMenu* pause_menu(Engine& engine) { return engine.find_component<services::PauseMenu>(); }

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
          // Escape that nothing on screen takes opens the pause menu.
          if (!input_.key_down({e.key, e.shift, e.repeat}, elements) && e.key == Key::escape && !e.repeat)
            open_pause_menu();
          break;
        case WindowEvent::Kind::pause_menu:
          if (services::PauseMenu* menu = pause_menu(engine_); menu && menu->is_open()) menu->resume();
          else open_pause_menu();
          break;
        case WindowEvent::Kind::toggle_fullscreen: {
          SettingsStore& store = engine_.store();
          store.set_int(services::settings_keys::kFullscreen, services::stored_fullscreen(store) ? 0 : 1);
          (void)engine_.save_store();  // a failed save is retried and shown by the save notice
          break;
        }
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

  void open_pause_menu() {
    if (services::PauseMenu* menu = pause_menu(engine_)) {
      input_.cancel();
      menu->open();
    }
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

struct WindowPlay::State {
  State(Engine& e, const PlayOptions& o, std::ostream& err) : engine(e), options(o), err(err), router(e, input) {}
  Engine& engine;
  PlayOptions options;
  std::ostream& err;
  std::unique_ptr<Window> window;
  PictureLibrary pictures;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<AudioDevice> sound;
  UiInput input;
  EventRouter router;
  UiInput::Elements elements;  // what the player saw last frame: input hits those
  CanvasView view;             // and the canvas it was drawn on
  FramePace pace;
  std::optional<ReplayShelf> shelf;
  std::optional<ReplayRecorder> recorder;  // the engine's tap while the play lasts
  std::optional<ReplayViewer> viewer;      // the panels' リプレイ
  std::vector<double> frame_ms;
  double first_frame_ms = -1;
  long frame = 0;
  bool menu_paused = false;  // the pause menu holds the game still
  // What the window follows from the store: fullscreen and its scale.
  bool fullscreen = false;
  int scale_percent = 100;
  Clock::time_point last = Clock::now();
};

namespace {

// The pause menu sends the game to the background as leaving the window
// does (the sound stops, components hear their pause), once either way.
void hold_for_menu(WindowPlay::State& s, bool open) {
  if (open == s.menu_paused) return;
  s.menu_paused = open;
  s.engine.log().write(open ? "window: paused under the pause menu" : "window: resumed from the pause menu");
  if (open) s.engine.pause();
  else s.engine.resume();
}

// Fullscreen and the window's scale follow the store, where the settings
// panel and F11 put them. An invisible window keeps its size: it measures;
// a page's canvas follows the page.
void follow_display_settings(WindowPlay::State& s) {
#ifdef __EMSCRIPTEN__
  return;
#endif
  if (s.options.offscreen) return;
  const SettingsStore& store = s.engine.store();
  const bool fullscreen = services::stored_fullscreen(store);
  const int scale = services::stored_window_scale(store);
  if (scale != s.scale_percent) {
    s.scale_percent = scale;
    s.window->set_scale(static_cast<float>(scale) / 100.0f);
  }
  if (fullscreen != s.fullscreen) {
    s.fullscreen = fullscreen;
    s.engine.log().write(std::string("window: fullscreen ") + (fullscreen ? "on" : "off"));
    if (std::string error; !s.window->set_fullscreen(fullscreen, error))
      s.engine.log().write("window: fullscreen " + std::string(fullscreen ? "on" : "off") + " refused: " + error,
                           LogLevel::warning);
  }
}

// A frame of a play watched again: the game waits (no frame of it runs, so
// nothing of it changes) while the copy runs at the recorded pace and is
// drawn in its place. Any press, or Escape, ends the showing.
bool show_replay(WindowPlay::State& s, Clock::time_point begin, Vec2 pixels, const CanvasView& view) {
  for (const WindowEvent& e : s.window->poll()) {
    using K = WindowEvent::Kind;
    if (e.kind == K::quit) return false;
    if (e.kind == K::pointer_down || (e.kind == K::key_down && !e.repeat) || e.kind == K::pause_menu)
      s.viewer->skip();
  }
  const float dt = static_cast<float>(std::clamp(ms_between(s.last, begin) / 1000.0, 0.0, 0.1));
  s.last = begin;
  s.viewer->advance(dt);
  Engine* shown = s.viewer->stage();
  if (shown) {
    s.elements = layout_ui(*shown, view.size);
    s.renderer->draw(*shown, s.elements, view, pixels, UiOverlay{});
  } else {
    // The game while the play is made ready, or back to it: a press meant
    // for the replay is not the game's.
    s.input.cancel();
    s.elements = layout_ui(s.engine, view.size);
    s.renderer->draw(s.engine, s.elements, view, pixels, UiOverlay{});
  }
  s.view = view;
  s.window->present();
  s.frame_ms.push_back(ms_between(begin, Clock::now()));
  ++s.frame;
  return s.options.max_frames == 0 || s.frame < s.options.max_frames;
}

}  // namespace

WindowPlay::WindowPlay(std::unique_ptr<State> state) : state_(std::move(state)) {}
WindowPlay::~WindowPlay() = default;

std::unique_ptr<WindowPlay> WindowPlay::start(Engine& engine, const PlayOptions& options, std::ostream& err,
                                              std::string& why, int& status) {
  auto s = std::make_unique<State>(engine, options, err);
  std::string error;
  WindowSetup setup;
  setup.title = engine.shown_text("ぷるもち");
  setup.size = options.size;
  setup.offscreen = options.offscreen;
  setup.icon = pictures::paint_app_icon(64);
  s->window = Window::open(setup, why);
  if (!s->window) {
    status = kNoWindow;
    return nullptr;
  }
  content::add_pictures(s->pictures);
  s->renderer = Renderer::create(engine.log(), s->pictures, error);
  if (!s->renderer) {
    err << "purumochi: " << error << "\n";
    status = 1;
    return nullptr;
  }
  engine.log().write("window: " + s->window->description() + (s->window->vsync() ? ", vsync" : ", no vsync"));
  // The window is the whole screen, all of it safe unless the host says
  // otherwise; set before the scenes start, since the banner is sized from it.
  engine.set_screen_size(s->window->pixel_size());
  if (options.safe_area) engine.set_safe_area(options.safe_area(s->window->pixel_size()));
  if (!options.replays.empty()) {
    State& st = *s;
    st.shelf.emplace(options.replays);
    st.recorder.emplace(engine, [&st](const Replay& visit) {
      std::string why;
      if (st.shelf->put(visit, why).empty()) st.engine.log().write("replay not kept: " + why);
      // The board of the owned-prize total counts a win once the server has re-simulated it.
      if (auto wins = cut_to_wins(visit)) st.engine.leaderboard().keep_win_replay(0, write_replay(*wins));
    });
    if (options.watch_copy) st.viewer.emplace(engine, *st.recorder, options.watch_copy, options.pictures);
  }
  if (std::string e = boot(engine); !e.empty()) {
    err << "purumochi: " << e << "\n";
    status = 1;
    return nullptr;
  }
  s->last = Clock::now();
  status = 0;
  return std::unique_ptr<WindowPlay>(new WindowPlay(std::move(s)));
}

bool WindowPlay::frame() {
  State& s = *state_;
  Engine& engine = s.engine;
  const Clock::time_point begin = Clock::now();
  const Vec2 pixels = s.window->pixel_size();
  if (pixels.x != engine.screen_size().x || pixels.y != engine.screen_size().y) engine.set_screen_size(pixels);
  if (s.options.safe_area) {
    const ScreenRect safe = s.options.safe_area(pixels);
    if (!(safe == engine.safe_area())) engine.set_safe_area(safe);
  }
  const CanvasView view = canvas_view(engine);
  engine.set_canvas_size(view.size);
  if (s.viewer) s.viewer->poll();
  if (s.viewer && s.viewer->showing()) return show_replay(s, begin, pixels, view);
  if (!s.router.route(s.window->poll(), view, s.elements)) return false;
  s.input.update();
  s.window->set_text_input(s.input.editing() != nullptr);
  follow_display_settings(s);
  const services::PauseMenu* menu = pause_menu(engine);
  hold_for_menu(s, menu && menu->is_open());

  // Real time passes, but a long stall (a dragged window) counts as one short frame.
  const float dt = static_cast<float>(std::clamp(ms_between(s.last, begin) / 1000.0, 0.0, 0.1));
  s.last = begin;
  // Under the pause menu no time passes: the claw, the physics and every
  // timer wait, while the menu's own buttons still answer.
  engine.run_frame(s.frame == 0 ? 1.0f / 60 : s.menu_paused ? 0.0f : s.pace.next(dt));
  if (const services::PauseMenu* m = pause_menu(engine); m && m->quit_asked) return false;
  s.router.notice_ads();
  for (const std::string& e : engine.take_errors()) s.err << "purumochi: " << e << "\n";

  s.elements = layout_ui(engine, view.size);
  s.view = view;
  UiOverlay overlay;
  overlay.focused = s.input.focused();
  overlay.editing = s.input.editing() ? &s.input.editing()->object() : nullptr;
  overlay.composition = s.input.composition();
  overlay.caret_visible = static_cast<long>(engine.unscaled_time() * 2) % 2 == 0;
  s.renderer->draw(engine, s.elements, view, pixels, overlay);
  s.window->present();
  const Clock::time_point end = Clock::now();
  if (s.frame == 0) {
    s.first_frame_ms = ms_between(s.options.launched, end);
    // Looking for a sound device can take a tenth of a second, so it waits
    // until the player sees the first frame; the mixer keeps what was asked
    // to play meanwhile. Without a device the game plays on, silent, and the
    // device says so once.
    s.sound = AudioDevice::open(engine.audio(), engine.log());
  } else if (s.sound) {
    // Headphones pulled out: the default output takes over.
    s.sound->keep_alive();
  }
  s.frame_ms.push_back(ms_between(begin, end));
  ++s.frame;
  return s.options.max_frames == 0 || s.frame < s.options.max_frames;
}

bool WindowPlay::finish(std::ostream& out, std::ostream& err) {
  State& s = *state_;
  if (s.recorder) s.recorder->finish();  // leaving the game leaves the machine
  // The last chance for what is still staged: say so when it is lost.
  const bool saved = save_at_exit(s.engine, err);
  if (!s.options.stats || s.frame_ms.empty()) return saved;
  std::vector<double> sorted = s.frame_ms;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
  out << "window: " << s.window->description() << "\n"
      << "launch to first frame shown: " << s.first_frame_ms << " ms\n"
      << "frames: " << s.frame_ms.size() << ", work per frame median " << at(0.5) << " ms, p99 " << at(0.99)
      << " ms\n"
      << "peak resident memory: " << peak_resident_kib() / 1024.0 << " MB\n";
  return saved;
}

std::optional<Box> WindowPlay::locate(std::string_view name) const {
  std::optional<Box> found;
  for (const UiElement& e : state_->elements) {
    if (e.object->name() != name) continue;
    if (found) return std::nullopt;
    const CanvasView& v = state_->view;
    found = Box{e.box.x0 * v.scale, (v.size.y - e.box.y1) * v.scale, e.box.x1 * v.scale, (v.size.y - e.box.y0) * v.scale};
  }
  return found;
}

int play_in_window(Engine& engine, const PlayOptions& options, std::ostream& out, std::ostream& err,
                   std::string& why) {
  int status = 0;
  auto play = WindowPlay::start(engine, options, err, why, status);
  if (!play) return status;
  for (;;) {
    const Clock::time_point begin = Clock::now();
    if (!play->frame()) break;
    // Hold the engine's frame rate where vsync does not (offscreen, or a
    // target below the display's rate).
    const int fps = engine.target_frame_rate();
    if (fps > 0) {
      const auto budget = std::chrono::duration<double>(1.0 / fps);
      const auto spent = Clock::now() - begin;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  const bool saved = play->finish(out, err);
  return saved ? 0 : 1;
}

}  // namespace pm::app
