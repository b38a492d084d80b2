// Pointer and keyboard input for the UI controls of one window. The window
// host turns its system events into these calls, in canvas units and our own
// keys, so the routing runs and is tested without a window.
//
// One control at a time is held: by the one pointer (the first finger down
// owns it until it goes up; other fingers are ignored), by Space or Enter on
// the keyboard focus, or by a button's shortcut key. A new press lets go of the
// control held before, without a click. The held control gets its release
// wherever the pointer is by then; it is a click only when the release happens
// over it (for keys: while it is still shown, and still focused if the press
// came through the focus).
//
// Every control is kept through a Ref, so a control removed while held or
// focused is simply forgotten; one hidden while held gets its release without
// a click at the next call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ref.h"
#include "ui/ui.h"
#include "ui/ui_layout.h"

namespace pm {

struct KeyEvent {
  Key key = Key::none;
  bool shift = false;
  bool repeat = false;  // the system's auto-repeat while the key stays down
};

class UiInput {
 public:
  // The elements of the current frame, as layout_ui gives them.
  using Elements = std::vector<UiElement>;

  // The control a pointer at `canvas_point` reaches, or nullptr. Elements are
  // tried topmost first; texts never block. The first panel, image or control
  // under the point decides: it or the control it sits in is the hit, and a
  // panel or image outside any control blocks what lies beneath.
  static GameObject* hit(Vec2 canvas_point, const Elements& elements);

  // --- pointer (mouse or touch; `pointer` tells fingers apart)
  void pointer_down(Vec2 canvas_point, const Elements& elements, std::int64_t pointer = 0);
  void pointer_up(Vec2 canvas_point, const Elements& elements, std::int64_t pointer = 0);

  // --- keyboard
  // False when nothing took the key: no text is being typed, no control is
  // focused for it and no shown button has it as its shortcut.
  bool key_down(const KeyEvent& event, const Elements& elements);
  void key_up(Key key);
  // Committed text from the system's text input (UTF-8), while editing.
  void text_input(std::string_view utf8);
  // The input method's uncommitted composition, while editing.
  void text_editing(std::string composition);

  // Once a frame: lets a hidden held control go, drops focus from hidden ones.
  void update();
  // The window lost focus or the system took the touch back: whatever is held
  // is let go without a click and the pointer counts as up.
  void cancel();

  // --- what the renderer reads
  GameObject* held() const { return held_.get(); }
  // The keyboard focus, moved by Tab; a pointer press clears it.
  GameObject* focused() const { return focused_.get(); }
  // The text field being typed into, or nullptr.
  TextInput* editing() const { return editing_.get(); }
  // Drawn at the caret of editing(); empty when nothing is being composed.
  const std::string& composition() const { return composition_; }

 private:
  enum class Hold { none, pointer, focus, shortcut };

  void press(GameObject& control, Hold how, Key key);
  void release(bool over);
  void forget_gone();
  void move_focus(bool backwards, const Elements& elements);
  void begin_editing(TextInput& input);
  void end_editing();
  void erase_last_character();

  Ref<GameObject> held_;
  Hold hold_ = Hold::none;
  Key held_key_ = Key::none;
  std::optional<std::int64_t> pointer_;
  Ref<GameObject> focused_;
  Ref<TextInput> editing_;
  std::string composition_;
};

}  // namespace pm
