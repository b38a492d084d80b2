#include "render/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/platform.h"
#include "render/gl_functions.h"

namespace pm {

struct Window::Handles {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLsync shown = nullptr;  // the end of the last frame presented
  bool pads = false;       // the game-controller system started
  std::vector<SDL_GameController*> controllers;
  // Which way the left stick points now: left, right, up, down.
  std::array<bool, 4> stick{};
  ~Handles() {
    for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
    if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (shown) gl::DeleteSync(shown);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

bool display_available(std::string& why) {
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (forced && *forced) {
    if (std::strcmp(forced, "offscreen") == 0 || std::strcmp(forced, "dummy") == 0) {
      why = std::string("SDL_VIDEODRIVER is ") + forced;
      return false;
    }
    return true;
  }
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x && *x) || (wayland && *wayland)) return true;
  why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

bool show_error_box(const std::string& title, const std::string& text) {
  // With the video system up, SDL falls back on its own box for the display
  // when no desktop dialog program answers.
  const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shown;
}

namespace {

Key key_of(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: return Key::left;
    case SDLK_RIGHT: return Key::right;
    case SDLK_UP: return Key::up;
    case SDLK_DOWN: return Key::down;
    case SDLK_SPACE: return Key::space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::enter;
    case SDLK_ESCAPE: return Key::escape;
    case SDLK_BACKSPACE: return Key::backspace;
    case SDLK_TAB: return Key::tab;
    default: break;
  }
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::a) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::digit0) + (k - SDLK_0));
  return Key::none;
}

// A pad's buttons as the keys a player would press for them.
Key key_of_pad(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::down;
    case SDL_CONTROLLER_BUTTON_A: return Key::space;
    case SDL_CONTROLLER_BUTTON_B: return Key::escape;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::tab;
    default: return Key::none;
  }
}

// A stick counts as pushed past about half way and as let go below a
// quarter, so a stick held near the line does not flicker.
constexpr Sint16 kStickPushed = 16000;
constexpr Sint16 kStickReleased = 8000;

// Tries a desktop OpenGL 3.3 core context, then OpenGL ES 3.0.
SDL_GLContext make_context(SDL_Window* window) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  if (SDL_GLContext c = SDL_GL_CreateContext(window)) return c;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  return SDL_GL_CreateContext(window);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowSetup& setup, std::string& error) {
  if (setup.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Touch on a phone and the mouse on a desktop both arrive as mouse events.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("the video system did not start: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window);
  w->handles_ = std::make_unique<Handles>();
  // Without a display server SDL falls back to drivers that show nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string driver_name = driver ? driver : "";
  if (!setup.offscreen && (driver_name == "offscreen" || driver_name == "dummy" || driver_name == "evdev")) {
    error = "no display server answered (video driver " + driver_name + ")";
    return nullptr;
  }
  // The renderer draws the scene into its own target with its own depth
  // buffer; the window's framebuffer needs colour only.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Single-sampled (in a browser too: no antialiased canvas), since the
  // smoothed scene is blitted into it, and a blit into a multisampled
  // framebuffer is refused.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= setup.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
  w->handles_->window = SDL_CreateWindow(setup.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         static_cast<int>(setup.size.x), static_cast<int>(setup.size.y), flags);
  if (!w->handles_->window) {
    error = std::string("no window: ") + SDL_GetError();
    return nullptr;
  }
  w->handles_->context = make_context(w->handles_->window);
  if (!w->handles_->context) {
    error = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->handles_->window, 180, 320);
  if (const Picture& icon = setup.icon; icon.width > 0 && icon.height > 0) {
    // SDL copies the pixels; the surface only borrows them for this call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                                              icon.height, 32, 4 * icon.width, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      SDL_SetWindowIcon(w->handles_->window, surface);
      SDL_FreeSurface(surface);
    }
  }
  if (!setup.offscreen && setup.vsync) w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  else SDL_GL_SetSwapInterval(0);
  SDL_StopTextInput();
  w->base_size_ = setup.size;
  // A pad is welcome but not needed: without the system for it, keys and the
  // pointer still play.
  if (!setup.offscreen) w->handles_->pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (std::string e; !gl::load_functions(e)) {
    error = e;
    return nullptr;
  }
  auto text = [](GLenum name) {
    const char* s = reinterpret_cast<const char*>(gl::GetString(name));
    return std::string(s ? s : "?");
  };
  w->description_ = "OpenGL " + text(GL_VERSION) + ", " + text(GL_RENDERER) + ", video driver " +
                    (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
  return w;
}

Window::~Window() = default;

Vec2 Window::pixel_size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(handles_->window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// A swap need not wait for the frame's drawing (an offscreen window's never
// does), so without a check the game would queue frame after frame: a
// software renderer then holds every queued frame's work in memory, and a
// frame's time would count only the queueing. Each frame waits for the one
// before it to be drawn, so at most one is in flight.
// (A browser paces its page's frames itself and allows no waiting.)
void Window::present() {
  Handles& h = *handles_;
  if (platform_traits().waits_for_drawn_frame) {
    if (h.shown) {
      constexpr GLuint64 kSecond = 1000000000;
      gl::ClientWaitSync(h.shown, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
      gl::DeleteSync(h.shown);
    }
    h.shown = gl::FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  }
  SDL_GL_SwapWindow(h.window);
}

void Window::set_text_input(bool on) {
  if (on == text_input_) return;
  text_input_ = on;
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}

bool Window::set_fullscreen(bool on, std::string& error) {
  if (on == fullscreen_) return true;
  if (SDL_SetWindowFullscreen(handles_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    error = SDL_GetError();
    return false;
  }
  fullscreen_ = on;
  if (!on) set_scale(scale_);
  return true;
}

void Window::set_scale(float scale) {
  scale_ = scale;
  if (fullscreen_) return;
  float w = base_size_.x * scale, h = base_size_.y * scale;
  SDL_Rect usable;
  const int display = SDL_GetWindowDisplayIndex(handles_->window);
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const float fit = std::min({1.0f, static_cast<float>(usable.w) / w, static_cast<float>(usable.h) / h});
    w *= fit;
    h *= fit;
  }
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(handles_->window, &now_w, &now_h);
  if (now_w == static_cast<int>(w) && now_h == static_cast<int>(h)) return;
  SDL_SetWindowSize(handles_->window, static_cast<int>(w), static_cast<int>(h));
  SDL_SetWindowPosition(handles_->window, SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(display, 0)),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(display, 0)));
}

std::vector<WindowEvent> Window::poll() {
  std::vector<WindowEvent> out;
  int window_w = 1, window_h = 1;
  SDL_GetWindowSize(handles_->window, &window_w, &window_h);
  const Vec2 pixels = pixel_size();
  // Mouse positions come in window units; the drawable may be larger (high DPI).
  auto to_pixels = [&](int x, int y) {
    return Vec2{static_cast<float>(x) * pixels.x / static_cast<float>(window_w),
                static_cast<float>(y) * pixels.y / static_cast<float>(window_h)};
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent ev{WindowEvent::Kind::quit, {}, Key::none, false, false, {}};
    switch (e.type) {
      case SDL_QUIT: out.push_back(ev); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        ev.kind = WindowEvent::Kind::pointer_down;
        ev.position = to_pixels(e.button.x, e.button.y);
        out.push_back(ev);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        ev.kind = WindowEvent::Kind::pointer_up;
        ev.position = to_pixels(e.button.x, e.button.y);
        out.push_back(ev);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Keycode sym = e.key.keysym.sym;
        const Uint16 mod = e.key.keysym.mod;
        const bool alt_enter = (mod & KMOD_ALT) && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER);
        if (sym == SDLK_F11 || alt_enter) {
          if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            ev.kind = WindowEvent::Kind::toggle_fullscreen;
            out.push_back(ev);
          }
          break;
        }
        if (sym == SDLK_q && (mod & KMOD_CTRL)) {
          if (e.type == SDL_KEYDOWN) out.push_back(ev);  // as closing the window
          break;
        }
        ev.key = key_of(sym);
        if (ev.key == Key::none) break;
        ev.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::key_down : WindowEvent::Kind::key_up;
        ev.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        ev.repeat = e.key.repeat != 0;
        out.push_back(ev);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) handles_->controllers.push_back(c);
        break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        auto& pads = handles_->controllers;
        SDL_GameController* gone = SDL_GameControllerFromInstanceID(e.cdevice.which);
        if (gone) {
          pads.erase(std::remove(pads.begin(), pads.end(), gone), pads.end());
          SDL_GameControllerClose(gone);
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
          if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            ev.kind = WindowEvent::Kind::pause_menu;
            out.push_back(ev);
          }
          break;
        }
        ev.key = key_of_pad(e.cbutton.button);
        if (ev.key == Key::none) break;
        ev.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEvent::Kind::key_down : WindowEvent::Kind::key_up;
        ev.shift = e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        out.push_back(ev);
        break;
      case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
        // SDL's y axis grows downwards: a stick pushed up reads negative.
        const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
        const Sint16 v = e.caxis.value;
        const std::array<std::pair<int, bool>, 2> ways = {
            std::pair{x ? 0 : 2, v < 0},  // left or up
            std::pair{x ? 1 : 3, v > 0},  // right or down
        };
        constexpr Key keys[4] = {Key::left, Key::right, Key::up, Key::down};
        const int size = v == -32768 ? 32767 : std::abs(v);
        for (const auto& [way, toward] : ways) {
          bool& held = handles_->stick[static_cast<std::size_t>(way)];
          const bool now = toward ? (held ? size > kStickReleased : size > kStickPushed) : false;
          if (now == held) continue;
          held = now;
          WindowEvent k = ev;
          k.kind = now ? WindowEvent::Kind::key_down : WindowEvent::Kind::key_up;
          k.key = keys[way];
          out.push_back(k);
        }
        break;
      }
      case SDL_TEXTINPUT:
        ev.kind = WindowEvent::Kind::text;
        ev.text = e.text.text;
        out.push_back(ev);
        break;
      case SDL_TEXTEDITING:
        ev.kind = WindowEvent::Kind::text_editing;
        ev.text = e.edit.text;
        out.push_back(ev);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_FOCUS_LOST: ev.kind = WindowEvent::Kind::hidden; out.push_back(ev); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_FOCUS_GAINED: ev.kind = WindowEvent::Kind::shown; out.push_back(ev); break;
          default: break;
        }
        break;
      default: break;
    }
  }
  return out;
}

}  // namespace pm
