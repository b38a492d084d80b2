#include "ui/ui_input.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/utf8.h"

namespace pm {

namespace {

bool is_control(const GameObject& o) { return o.get<Button>() || o.get<Toggle>() || o.get<TextInput>(); }

// Texts and bare layout rects let the pointer through; these do not.
bool takes_pointer(const GameObject& o) { return is_control(o) || o.get<Panel>() || o.get<Image>(); }

// The object or the nearest parent that is a control: an icon or a label
// inside a button reaches the button.
GameObject* control_of(GameObject* o) {
  for (; o; o = o->parent())
    if (is_control(*o)) return o;
  return nullptr;
}

bool gone(const GameObject* o) { return !o || !o->shown() || o->removal_requested(); }

Vec2 centre(const Box& b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }

// Keyboard routes reach only what a pointer could: a control covered by a
// dialog in front cannot be focused or pressed by its shortcut.
bool reachable(const UiElement& e, const UiInput::Elements& elements) {
  const Box seen = e.visible();
  return seen.width() > 0 && seen.height() > 0 && UiInput::hit(centre(seen), elements) == e.object;
}

bool focusable(const UiElement& e, const UiInput::Elements& elements) {
  const GameObject& o = *e.object;
  if (const Button* b = o.get<Button>(); b && !b->interactable) return false;
  return is_control(o) && reachable(e, elements);
}

}  // namespace

GameObject* UiInput::hit(Vec2 canvas_point, const Elements& elements) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (takes_pointer(*it->object) && it->visible().contains(canvas_point)) return control_of(it->object);
  return nullptr;
}

void UiInput::pointer_down(Vec2 canvas_point, const Elements& elements, std::int64_t pointer) {
  forget_gone();
  if (pointer_ && *pointer_ != pointer) return;  // a second finger
  // The same pointer down twice: its up went missing, so what it held goes without a click.
  if (pointer_ && hold_ == Hold::pointer) release(false);
  pointer_ = pointer;
  GameObject* target = hit(canvas_point, elements);
  // The focus ring is for keyboard use; pointing elsewhere also ends typing.
  focused_.reset();
  if (TextInput* in = editing_.get(); in && target != &in->object()) end_editing();
  if (target) press(*target, Hold::pointer, Key::none);
}

void UiInput::pointer_up(Vec2 canvas_point, const Elements& elements, std::int64_t pointer) {
  forget_gone();
  if (pointer_ != pointer) return;
  pointer_.reset();
  if (hold_ == Hold::pointer) release(hit(canvas_point, elements) == held_.get());
}

bool UiInput::key_down(const KeyEvent& event, const Elements& elements) {
  forget_gone();
  if (event.key == Key::none) return false;
  if (editing_) {
    // Keys edit the text; letters, digits and Space arrive through text_input.
    switch (event.key) {
      case Key::backspace:
        // With a composition open the input method is erasing its own text.
        if (composition_.empty()) erase_last_character();
        break;
      case Key::enter:
      case Key::escape:
        if (!event.repeat) end_editing();
        break;
      case Key::tab:
        end_editing();
        move_focus(event.shift, elements);
        break;
      default:
        break;
    }
    return true;
  }
  if (event.key == Key::tab) {
    move_focus(event.shift, elements);
    return true;
  }
  // Auto-repeat would press again what the first key down holds.
  if (event.repeat) return true;
  if (GameObject* f = focused_.get(); f && (event.key == Key::space || event.key == Key::enter)) {
    if (TextInput* in = f->get<TextInput>()) begin_editing(*in);
    else press(*f, Hold::focus, event.key);
    return true;
  }
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const Button* b = it->object->get<Button>();
    if (b && b->shortcut == event.key && reachable(*it, elements)) {
      press(*it->object, Hold::shortcut, event.key);
      return true;
    }
  }
  return false;
}

void UiInput::key_up(Key key) {
  forget_gone();
  if (key == Key::none || key != held_key_ || (hold_ != Hold::focus && hold_ != Hold::shortcut)) return;
  // Tabbing away while holding is like sliding the pointer off.
  release(hold_ == Hold::shortcut || focused_.get() == held_.get());
}

void UiInput::text_input(std::string_view utf8) {
  forget_gone();
  TextInput* in = editing_.get();
  if (!in) return;
  if (!valid_utf8(utf8)) {
    in->engine().log().write("ui: typed text for '" + in->object().name() + "' is not UTF-8; ignored");
    return;
  }
  composition_.clear();
  // One line of text: control characters have no place in it.
  std::string typed;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typed += c;
  if (!typed.empty()) in->set_typed(in->text + typed);
}

void UiInput::text_editing(std::string composition) {
  forget_gone();
  TextInput* in = editing_.get();
  if (!in) return;
  if (!valid_utf8(composition)) {
    in->engine().log().write("ui: composition for '" + in->object().name() + "' is not UTF-8; ignored");
    return;
  }
  composition_ = std::move(composition);
}

void UiInput::update() { forget_gone(); }

void UiInput::cancel() {
  forget_gone();
  if (hold_ != Hold::none) release(false);
  pointer_.reset();
}

void UiInput::press(GameObject& control, Hold how, Key key) {
  if (hold_ != Hold::none) release(false);
  auto hold = [&] {
    held_.reset(&control);
    hold_ = how;
    held_key_ = key;
  };
  if (Button* b = control.get<Button>()) {
    // A disabled button takes the press away from what lies under it, and does nothing.
    if (!b->interactable) return;
    hold();
    b->pointer_down();
  } else if (Toggle* t = control.get<Toggle>()) {
    hold();
    t->pointer_down();
  } else if (control.get<TextInput>()) {
    hold();
  }
}

void UiInput::release(bool over) {
  GameObject* o = held_.get();
  held_.reset();
  hold_ = Hold::none;
  held_key_ = Key::none;
  if (!o) return;
  over = over && !gone(o);
  if (Button* b = o->get<Button>()) b->pointer_up(over);
  else if (Toggle* t = o->get<Toggle>()) t->pointer_up(over);
  else if (TextInput* in = o->get<TextInput>(); in && over) begin_editing(*in);
}

void UiInput::forget_gone() {
  if (hold_ != Hold::none && gone(held_.get())) release(false);
  if (gone(focused_.get())) focused_.reset();
  if (TextInput* in = editing_.get(); !in || gone(&in->object())) end_editing();
}

void UiInput::move_focus(bool backwards, const Elements& elements) {
  std::vector<GameObject*> order;
  for (const UiElement& e : elements)
    if (focusable(e, elements)) order.push_back(e.object);
  if (order.empty()) {
    focused_.reset();
    return;
  }
  const std::size_t n = order.size();
  auto it = std::find(order.begin(), order.end(), focused_.get());
  std::size_t i = backwards ? n - 1 : 0;
  if (it != order.end()) {
    const auto at = static_cast<std::size_t>(it - order.begin());
    i = backwards ? (at + n - 1) % n : (at + 1) % n;
  }
  focused_.reset(order[i]);
}

void UiInput::begin_editing(TextInput& input) {
  if (editing_.get() == &input) return;
  end_editing();
  editing_.reset(&input);
  focused_.reset(&input.object());
}

void UiInput::end_editing() {
  editing_.reset();
  composition_.clear();
}

void UiInput::erase_last_character() {
  TextInput* in = editing_.get();
  if (!in || in->text.empty()) return;
  const std::string& t = in->text;
  // Back over continuation bytes to the lead byte of the last code point; text
  // that is not well-formed loses one byte at a time.
  std::size_t i = t.size() - 1;
  while (i > 0 && t.size() - i < 4 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
  if (!valid_utf8(std::string_view(t).substr(i))) i = t.size() - 1;
  in->set_typed(t.substr(0, i));
}

}  // namespace pm
