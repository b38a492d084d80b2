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
    key_down,      // `key`: one of the keys the UI knows; other keys are not reported
    key_up,
    text,          // `text`: committed UTF-8 text
    text_editing,  // `text`: the IME composition so far
    hidden,        // minimised or focus lost: the app goes to the background
    shown,         // restored or focus back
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
  bool vsync() const { return vsync_; }
  // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe" and the like.
  const std::string& description() const { return description_; }

 private:
  Window() = default;
  struct Handles;
  std::unique_ptr<Handles> handles_;
  bool vsync_ = false;
  bool text_input_ = false;
  std::string description_;
};

}  // namespace pm
