// The UI element model: layout rectangles, texts, pictures, panels and the
// controls a player presses. Nothing here draws; a renderer reads these
// components. A panel is shown and hidden as a whole through its object's
// active flag.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/field_values.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace pm {

// An anchored layout rectangle. Its object's local position is the offset of
// the pivot from the anchor point, in canvas units (y up).
struct Rect : Component {
  static constexpr const char* kTypeName = "Rect";
  static void describe(TypeBuilder<Rect>& t);

  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{100, 100};
  // What lies beneath is drawn, and can be pressed, only inside this box
  // (a strip of cards that slides, a text field).
  bool clip = false;
  // A top-level backdrop that still fills the screen under the banner's
  // strip; every other top-level rectangle keeps clear of it.
  bool backdrop = false;
};

enum class TextAlign { left, center, right };
std::span<const std::string_view> enum_names(TextAlign);

struct Text : Component {
  static constexpr const char* kTypeName = "Text";
  static void describe(TypeBuilder<Text>& t);

  std::string text;
  float size = 32;
  Color color{0.1f, 0.1f, 0.1f, 1};
  TextAlign align = TextAlign::center;
  bool wrap = true;
  bool bold = false;  // the heavy weight: titles, numbers
  // One line that ends in "…" when it is wider than its box (names, readouts);
  // it overrides wrap.
  bool ellipsis = false;
};

// A picture by resource name.
struct Image : Component {
  static constexpr const char* kTypeName = "Image";
  static void describe(TypeBuilder<Image>& t);

  std::string picture;
  Color color{1, 1, 1, 1};
};

// A filled background; showing and hiding happens on its object.
struct Panel : Component {
  static constexpr const char* kTypeName = "Panel";
  static void describe(TypeBuilder<Panel>& t);

  Color color{1, 1, 1, 0.95f};
  float radius = 0;
  float border = 0;
  Color border_color{0, 0, 0, 1};
};

// Keys the UI reacts to, named in scene files as "left", "space", "a", "0" and
// so on. The window host translates its own key codes into these.
enum class Key {
  none, left, right, up, down, space, enter, escape, backspace, tab,
  a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
  digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
};
std::span<const std::string_view> enum_names(Key);

// A control that a pointer presses. A press and a release on the same control
// is a click. Scene files bind operations to the three events; code may add
// click listeners beside them.
struct Button : Component {
  static constexpr const char* kTypeName = "Button";
  static void describe(TypeBuilder<Button>& t);

  void pointer_down();
  // `over` tells whether the pointer is still on this control when it goes up.
  void pointer_up(bool over);
  void add_click_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  bool pressed() const { return pressed_; }

  std::vector<Binding> on_press, on_release, on_click;
  bool interactable = true;
  // A key that presses this button while held (see ui_input.h).
  Key shortcut = Key::none;

 private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

struct Toggle : Component {
  static constexpr const char* kTypeName = "Toggle";
  static void describe(TypeBuilder<Toggle>& t);

  void pointer_down();
  void pointer_up(bool over);

  bool value = false;
  std::vector<Binding> on_change;

 private:
  bool pressed_ = false;
};

struct TextInput : Component {
  static constexpr const char* kTypeName = "TextInput";
  static void describe(TypeBuilder<TextInput>& t);

  // What a player typing `typed` into the empty field leaves in it.
  void set_typed(std::string typed);

  std::string text;
  std::string placeholder;
  float size = 32;
  bool secret = false;  // shown as dots
  std::vector<Binding> on_change;
};

// Loads a scene by name: the plain way for a control to lead to another screen.
struct SceneLink : Component {
  static constexpr const char* kTypeName = "SceneLink";
  static void describe(TypeBuilder<SceneLink>& t);
  void load();

  std::string scene;
};

// Shows or hides another object: the plain way for a control to open a panel
// that no component opens.
struct PanelSwitch : Component {
  static constexpr const char* kTypeName = "PanelSwitch";
  static void describe(TypeBuilder<PanelSwitch>& t);
  void show();
  void hide();

  Ref<GameObject> target;
};

}  // namespace pm
