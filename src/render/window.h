// The game window: an SDL2 window with an OpenGL context, and its events in
// the engine's own terms. The same class opens an invisible offscreen
// context (EGL pbuffer, no display server needed) for screenshots, tests and
// benchmarks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "render/picture.h"
#include "ui/ui.h"

namespace pm {

struct WindowSetup {
  std::string title = "purumochi";
  Vec2 size{540, 960};  // window units; the drawable may have more pixels
  bool offscreen = false;
  bool vsync = true;
  Picture icon;  // the window's icon in the desktop's task list; none when empty
};

struct WindowEvent {
  enum class Kind {
    quit,
    pointer_down,  // `position` in drawable pixels, origin top left
    pointer_up,
    key_down,      // `key`: one of the keys the UI knows; other keys are not reported.
                   // A pad's buttons arrive as keys too: the D-pad and left stick as
                   // the arrows, A as Space, B as Escape, the shoulders as Tab and
                   // Shift+Tab.
    key_up,
    text,          // `text`: committed UTF-8 text
    text_editing,  // `text`: the IME composition so far
    hidden,        // minimised or focus lost: the app goes to the background
    shown,         // restored or focus back
    toggle_fullscreen,  // F11 or Alt+Enter
    pause_menu,         // a pad's Start button
  };
  Kind kind;
  Vec2 position;
  Key key = Key::none;
  bool shift = false;
  bool repeat = false;
  std::string text;
};

// Whether a display can show a window; `why` tells when not.
bool display_available(std::string& why);

// An error in a box on the desktop, for a game started from the menu, where
// nobody reads standard error; it waits until the player closes it. False
// when no box could be shown.
bool show_error_box(const std::string& title, const std::string& text);

class Window {
 public:
  // nullptr with `error` when no window or no OpenGL 3.3 / ES 3.0 context can be made.
  static std::unique_ptr<Window> open(const WindowSetup& setup, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Vec2 pixel_size() const;
  std::vector<WindowEvent> poll();
  void present();
  // Text typing (and the IME) on or off, with the box the caret is in.
  void set_text_input(bool on);
  // Fullscreen on the window's display (at the desktop's resolution) or back
  // to a window; false, with the reason in `error`, when the system refused.
  bool set_fullscreen(bool on, std::string& error);
  bool fullscreen() const { return fullscreen_; }
  // The window's size as a multiple of the size it opened with, kept within
  // the display's usable area; a fullscreen window takes it when it leaves
  // fullscreen.
  void set_scale(float scale);
  bool vsync() const { return vsync_; }
  // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe" and the like.
  const std::string& description() const { return description_; }

 private:
  Window() = default;
  struct Handles;
  std::unique_ptr<Handles> handles_;
  bool vsync_ = false;
  bool text_input_ = false;
  bool fullscreen_ = false;
  Vec2 base_size_;
  float scale_ = 1;
  std::string description_;
};

}  // namespace pm
