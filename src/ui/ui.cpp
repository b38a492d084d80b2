/*
 * Implements the behaviour of the UI controls and registers their fields and operations by name.
 * Pointer events reach Button and Toggle as a down followed by an up; pressed_ links the two, so
 * an up without an accepted down runs no bindings. Bindings run in list order on the spot. FitSize
 * works per frame instead, deriving its Rect's size from an ancestor's laid-out box.
 */
#include "ui/ui.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/audio_mixer.h"
#include "audio/audio_source.h"
#include "engine/engine.h"
#include "engine/engine_tap.h"
#include "ui/ui_layout.h"

namespace pm {

namespace {
void run_all(const std::vector<Binding>& bindings) {
  for (const Binding& b : bindings) b();
}
constexpr std::array<std::string_view, 3> kAlignNames{"left", "center", "right"};
// The names follow the order of Key: 10 named keys, 26 letters and 10 digits make 46, with digit9
// at 45. The check below ties the array's size to the last key but cannot notice swapped names, so
// change both lists together.
constexpr std::array<std::string_view, 46> kKeyNames{
    "none", "left", "right", "up", "down", "space", "enter", "escape", "backspace", "tab",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
static_assert(kKeyNames.size() == static_cast<std::size_t>(Key::digit9) + 1);
}  // namespace

std::span<const std::string_view> enum_names(TextAlign) { return kAlignNames; }
std::span<const std::string_view> enum_names(Key) { return kKeyNames; }

void Rect::describe(TypeBuilder<Rect>& t) {
  t.field("anchor_min", &Rect::anchor_min)
      .field("anchor_max", &Rect::anchor_max)
      .field("pivot", &Rect::pivot)
      .field("size", &Rect::size)
      .field("clip", &Rect::clip)
      .field("backdrop", &Rect::backdrop);
}

void Text::describe(TypeBuilder<Text>& t) {
  t.field("text", &Text::text)
      .field("size", &Text::size)
      .field("color", &Text::color)
      .field("align", &Text::align)
      .field("wrap", &Text::wrap)
      .field("bold", &Text::bold)
      .field("ellipsis", &Text::ellipsis);
}

void Image::describe(TypeBuilder<Image>& t) {
  t.field("picture", &Image::picture).field("color", &Image::color).field("variant", &Image::variant);
}

void Panel::describe(TypeBuilder<Panel>& t) {
  t.field("color", &Panel::color)
      .field("radius", &Panel::radius)
      .field("border", &Panel::border)
      .field("border_color", &Panel::border_color);
}

void Button::describe(TypeBuilder<Button>& t) {
  t.field("on_press", &Button::on_press)
      .field("on_release", &Button::on_release)
      .field("on_click", &Button::on_click)
      .field("interactable", &Button::interactable)
      .field("looks_disabled", &Button::looks_disabled)
      .field("shortcut", &Button::shortcut);
}

namespace {
// Callers report before testing their own state, so a tap also hears of events on a control that
// ignores them.
void tell_tap(const Component& control, ControlEvent event) {
  if (EngineTap* tap = control.engine().tap()) tap->control(control.object(), event);
}
}  // namespace

void Button::pointer_down() {
  tell_tap(*this, ControlEvent::down);
  if (!interactable) return;
  pressed_ = true;
  run_all(on_press);
}

void Button::pointer_up(bool over) {
  tell_tap(*this, over ? ControlEvent::up_over : ControlEvent::up_outside);
  if (!pressed_) return;
  pressed_ = false;
  // Release bindings run even when the pointer has left the button; only the click needs it to be
  // over.
  run_all(on_release);
  // interactable is read again because a press or release binding may have switched it off since
  // the down.
  if (!over || !interactable) return;
  // What the click plays outlives a scene it changes; a click that plays
  // nothing of its own gets the UI click, when it does something.
  AudioMixer& audio = engine().audio();
  // The count is taken before the actions and compared afterwards: with something bound, 7 then 7
  // passes true to end_ui_action, 7 then 8 passes false.
  const std::uint64_t plays = audio.plays_noted();
  const bool acts = !on_click.empty() || !listeners_.empty();
  audio.begin_ui_action();
  run_all(on_click);
  // A listener may add listeners; run the ones present now.
  auto listeners = listeners_;
  for (auto& l : listeners) engine().guarded(object().name() + " click listener", l);
  audio.end_ui_action(object().path(), engine().frame_count(), acts && audio.plays_noted() == plays);
}

void Toggle::describe(TypeBuilder<Toggle>& t) { t.field("value", &Toggle::value).field("on_change", &Toggle::on_change); }

void Toggle::pointer_down() {
  tell_tap(*this, ControlEvent::down);
  pressed_ = true;
}

void Toggle::pointer_up(bool over) {
  tell_tap(*this, over ? ControlEvent::up_over : ControlEvent::up_outside);
  if (!pressed_) return;
  pressed_ = false;
  // Letting go outside cancels the press and leaves the value alone.
  if (!over) return;
  // Flipped before the bindings run, so they read the new value.
  value = !value;
  run_all(on_change);
}

void TextInput::describe(TypeBuilder<TextInput>& t) {
  t.field("text", &TextInput::text)
      .field("placeholder", &TextInput::placeholder)
      .field("size", &TextInput::size)
      .field("secret", &TextInput::secret)
      .field("on_change", &TextInput::on_change);
}

void TextInput::set_typed(std::string typed) {
  // Replaces the whole text, and on_change runs even when the new text equals the old.
  text = std::move(typed);
  run_all(on_change);
}

void FitSize::describe(TypeBuilder<FitSize>& t) {
  t.field("margin", &FitSize::margin).field("min", &FitSize::min).field("max", &FitSize::max).field("square", &FitSize::square);
}

// Measures against the nearest ancestor that has a Rect, skipping plain grouping objects. Without
// such an ancestor, an own Rect or a laid-out box, the size stays as it was.
void FitSize::update(float) {
  Rect* rect = object().get<Rect>();
  const GameObject* parent = object().parent();
  while (parent && !parent->get<Rect>()) parent = parent->parent();
  if (!rect || !parent) return;
  const auto room = laid_out_box(engine(), *parent);
  if (!room) return;
  // The parent's box is in canvas units with its own scales in; undo them.
  const Vec3 s = parent->scale();
  // A box 600 wide at scale 2 with margin 40 gives 600 / 2 - 40 = 260. The absolute value copes
  // with mirrored parents, and the 0.001 floor prevents division by zero at scale 0.
  float w = room->width() / std::max(std::abs(s.x), 1e-3f) - margin.x;
  float h = room->height() / std::max(std::abs(s.y), 1e-3f) - margin.y;
  // Squared before clamping, so the result stays square only if min and max allow the same length
  // on both axes.
  if (square) w = h = std::min(w, h);
  // A margin larger than the room gives a negative length, which is raised to min. std::clamp
  // requires min not to exceed max on either axis.
  rect->size = {std::clamp(w, min.x, max.x), std::clamp(h, min.y, max.y)};
}

void SceneLink::describe(TypeBuilder<SceneLink>& t) { t.field("scene", &SceneLink::scene).op("load", &SceneLink::load); }

void SceneLink::load() { engine().request_scene(scene); }

void PanelSwitch::describe(TypeBuilder<PanelSwitch>& t) {
  t.field("target", &PanelSwitch::target).op("show", &PanelSwitch::show).op("hide", &PanelSwitch::hide);
}

// target must refer to an object by the time either operation runs.
void PanelSwitch::show() { target->set_active(true); }
void PanelSwitch::hide() { target->set_active(false); }

}  // namespace pm
