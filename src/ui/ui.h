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
  // Shows the picture's variant `PICTURE.VARIANT` where one is painted (a
  // prize's art without its rank badge), the picture itself otherwise.
  std::string variant;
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

// How every control that cannot be used right now is drawn, on any screen and
// over any background: one opaque, quiet grey instead of a faded copy of its
// own colours (a faded pink over the machine reads as maroon). Its fill, its
// border, the texts on it and the tint of its pictures; each keeps the
// element's own opacity, so a see-through part stays see-through.
struct DisabledPalette {
  Color fill;
  Color border;
  Color text;
  Color picture;
};
inline constexpr DisabledPalette kDisabledPalette{
    {0.906f, 0.882f, 0.894f, 1},  // #e7e1e4
    {0.800f, 0.765f, 0.784f, 1},  // #ccc3c8
    {0.588f, 0.553f, 0.573f, 1},  // #968d92
    {0.706f, 0.671f, 0.690f, 1},  // #b4abb0
};

// Draws its object and everything on it in kDisabledPalette, whatever their
// own colours, and changes nothing else: a cover that lies over a control
// while it cannot be used, taking the presses, looks like that control
// disabled.
struct DisabledLook : Component {
  static constexpr const char* kTypeName = "DisabledLook";
  static void describe(TypeBuilder<DisabledLook>&) {}
};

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
  // Drawn in kDisabledPalette while it still takes presses: a control whose
  // press does nothing just now but keeps its own answer (a click, a save).
  bool looks_disabled = false;
  // Drawn in kDisabledPalette: it takes no presses, or looks_disabled says so.
  bool drawn_disabled() const { return !interactable || looks_disabled; }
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

// Sizes its own Rect from the room its parent is laid out in: each side the
// parent's less `margin`, kept within `min` and `max` (canvas units); with
// `square`, the smaller of the two on both. A card or a picture grows into the
// extra height of a tall phone and keeps its authored size on the reference
// screen. The size follows within a frame when the screen changes.
struct FitSize : Component {
  static constexpr const char* kTypeName = "FitSize";
  static void describe(TypeBuilder<FitSize>& t);
  void update(float dt) override;

  Vec2 margin{0, 0};
  Vec2 min{0, 0};
  Vec2 max{1e6f, 1e6f};
  bool square = false;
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
