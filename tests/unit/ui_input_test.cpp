// Routing pointer and keys to UI controls: what a point reaches, holds and
// clicks, keyboard focus and shortcuts, and typing into a text field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/runtime.h"
#include "engine/engine.h"
#include "ui/ui.h"
#include "ui/ui_input.h"
#include "ui/ui_layout.h"
#include "engine/utf8.h"
#include "test_engine.h"

namespace {

using namespace pm;
using ::testing::HasSubstr;

// Counts what its object's control sends it.
struct Tally : Component {
  static constexpr const char* kTypeName = "Tally";
  static void describe(TypeBuilder<Tally>& t) {
    // These names are what bind() looks up, so an operation a test wants counted has to be listed
    // here.
    t.op("press", &Tally::press).op("release", &Tally::release).op("click", &Tally::click).op("change", &Tally::change);
  }
  void press() { ++presses; }
  void release() { ++releases; }
  void click() { ++clicks; }
  void change() { ++changes; }
  int presses = 0, releases = 0, clicks = 0, changes = 0;
};

// A square of 100 units with no parent offset, so the boxes and points in the tests can be
// compared directly.
constexpr Vec2 kCanvas{100, 100};

class UiInputTest : public ::testing::Test {
 protected:
  // An object whose box is (x0, y0)-(x1, y1) within its parent's box.
  GameObject* at(const char* name, Box box, GameObject* parent = nullptr) {
    GameObject* o = engine_->create_object(name);
    if (parent) o->set_parent(parent, false);
    auto* r = add<Rect>(*o);
    // With anchors and pivot all at the lower left corner, the local position is that corner: {60,
    // 0, 100, 40} becomes a 40 by 40 box placed at (60, 0).
    r->anchor_min = r->anchor_max = r->pivot = {0, 0};
    r->size = {box.width(), box.height()};
    o->set_local_position({box.x0, box.y0, 0});
    return o;
  }
  template <class T>
  T* add(GameObject& o) {
    // The engine creates the component by its type name. The cast relies on T::kTypeName naming T
    // itself, and T has to be registered with the engine.
    return static_cast<T*>(engine_->add_component(o, T::kTypeName));
  }
  Binding bind(GameObject& o, const char* op) {
    Tally* t = o.get<Tally>();
    // Reuses the object's Tally, so the press, release and click of one button are counted in the
    // same place.
    if (!t) t = add<Tally>(o);
    return Binding{Ref<Component>(t), t->type().op(op), op};
  }
  GameObject* button(const char* name, Box box, GameObject* parent = nullptr) {
    GameObject* o = at(name, box, parent);
    auto* b = add<Button>(*o);
    b->on_press.push_back(bind(*o, "press"));
    b->on_release.push_back(bind(*o, "release"));
    b->on_click.push_back(bind(*o, "click"));
    return o;
  }
  GameObject* field(const char* name, Box box) {
    GameObject* o = at(name, box);
    add<TextInput>(*o)->on_change.push_back(bind(*o, "change"));
    return o;
  }
  static Tally& tally(GameObject* o) { return *o->get<Tally>(); }
  static TextInput& input(GameObject* o) { return *o->get<TextInput>(); }

  // Laid out anew for each call, so a control that was hidden, shown or added takes effect at the
  // next pointer or key event.
  UiInput::Elements elements() const { return layout_ui(*engine_, kCanvas); }
  GameObject* hit(Vec2 p) const { return UiInput::hit(p, elements()); }
  void down(Vec2 p, std::int64_t finger = 0) { ui_.pointer_down(p, elements(), finger); }
  void up(Vec2 p, std::int64_t finger = 0) { ui_.pointer_up(p, elements(), finger); }
  void click(Vec2 p) {
    down(p);
    up(p);
  }
  void key(Key k, bool shift = false) {
    ui_.key_down({.key = k, .shift = shift}, elements());
    ui_.key_up(k);
  }
  // Leaves the key down, so a test can look at what is held before it sends key_up itself.
  void key_down(Key k, bool repeat = false) { ui_.key_down({.key = k, .repeat = repeat}, elements()); }

  // Members are destroyed in reverse order, so ui_ goes before the engine that owns the objects it
  // points at.
  std::unique_ptr<Engine> engine_ = test::make_engine<Tally>();
  UiInput ui_;
};

// ---------------------------------------------------------------- hit-testing

TEST_F(UiInputTest, PointReachesTheTopmostControlThroughItsIconAndLabel) {
  GameObject* play = button("Play", {10, 10, 50, 30});
  add<Image>(*at("Icon", {2, 2, 10, 10}, play));  // (12,12)-(20,20) on the canvas
  add<Text>(*at("Label", {0, 0, 40, 20}, play));
  // Lies wholly within the dialog's box, (60,0)-(100,50), and was created before it, so the dialog
  // is in front.
  GameObject* under = button("Under", {65, 30, 95, 45});
  GameObject* dialog = at("Dialog", {60, 0, 100, 50});
  add<Panel>(*dialog);
  GameObject* ok = button("Ok", {10, 10, 30, 20}, dialog);  // (70,10)-(90,20)
  add<Text>(*at("Caption", {0, 60, 100, 100}));             // a text alone is no target

  struct Case {
    const char* name;
    Vec2 point;
    GameObject* want;
  };
  // Icon and label pass the point on to their button. Edges count as inside: (50, 30) is the
  // button's far corner and still hits, while x = 50.5 misses. A panel gives nullptr, yet it keeps
  // the point from reaching Under.
  const Case cases[] = {
      {"label over the button", {40, 25}, play},
      {"icon inside the button", {15, 15}, play},
      {"button edge", {50, 30}, play},
      {"just outside", {50.5f, 30}, nullptr},
      {"button inside a panel", {80, 15}, ok},
      {"panel in front of a button", {80, 40}, nullptr},
      {"text over nothing", {50, 80}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hit(c.point), c.want);
  }

  // (80, 40) now falls through to Under. (80, 15) was on Ok, which is hidden along with its
  // parent, and lies below Under's lower edge at y = 30.
  dialog->set_active(false);
  EXPECT_EQ(hit({80, 40}), under) << "a hidden panel blocks nothing";
  EXPECT_EQ(hit({80, 15}), nullptr) << "nor do its buttons take part";
}

TEST_F(UiInputTest, DisabledButtonBlocksWhatIsUnderItAndDoesNothing) {
  GameObject* under = button("Under", {0, 0, 50, 50});
  GameObject* off = button("Off", {10, 10, 40, 40});
  off->get<Button>()->interactable = false;

  // The hit still names the disabled button, which is how Under stays shielded. It is the press
  // that must then refuse to hold it.
  EXPECT_EQ(hit({20, 20}), off);
  down({20, 20});
  EXPECT_EQ(ui_.held(), nullptr);
  up({20, 20});
  // Counts only go up, so a sum of zero proves that both are zero.
  EXPECT_EQ(tally(off).presses + tally(off).clicks, 0);
  EXPECT_EQ(tally(under).presses, 0);
}

// ---------------------------------------------------------------- pointer

TEST_F(UiInputTest, HeldControlGetsItsReleaseAndClicksOnlyWhenReleasedOverIt) {
  GameObject* a = button("A", {0, 0, 40, 40});
  GameObject* b = button("B", {60, 0, 100, 40});

  down({20, 20});
  EXPECT_EQ(ui_.held(), a);
  EXPECT_TRUE(a->get<Button>()->pressed());
  up({20, 20});
  EXPECT_EQ(ui_.held(), nullptr);
  EXPECT_EQ(tally(a).releases, 1);
  EXPECT_EQ(tally(a).clicks, 1);

  down({20, 20});
  // A still hears its release, so a press is never left open, but gets no click. B was not pressed
  // and hears nothing, although the pointer came up over it.
  up({80, 20});  // slid over to B
  EXPECT_EQ(tally(a).releases, 2);
  EXPECT_EQ(tally(a).clicks, 1);
  EXPECT_EQ(tally(b).presses + tally(b).releases + tally(b).clicks, 0);

  down({20, 20});
  up({50, 80});  // off every control
  EXPECT_EQ(tally(a).releases, 3);
  EXPECT_EQ(tally(a).clicks, 1);
}

TEST_F(UiInputTest, TogglePressedAndReleasedOverItFlips) {
  GameObject* t = at("Sound", {0, 0, 40, 40});
  auto* toggle = add<Toggle>(*t);
  click({20, 20});
  EXPECT_TRUE(toggle->value);
  down({20, 20});
  // Released elsewhere, the toggle keeps the value that the click before gave it.
  up({80, 80});
  EXPECT_TRUE(toggle->value);
}

TEST_F(UiInputTest, OnePointerAtATime) {
  GameObject* a = button("A", {0, 0, 40, 40});
  GameObject* b = button("B", {60, 0, 100, 40});

  down({20, 20}, 1);
  down({80, 20}, 2);  // a second finger
  // Finger 2 holds nothing, so its release must not end the hold of finger 1 on A.
  up({80, 20}, 2);
  EXPECT_EQ(ui_.held(), a);
  EXPECT_EQ(tally(b).presses, 0);
  up({20, 20}, 1);
  EXPECT_EQ(tally(a).clicks, 1);

  down({80, 20}, 2);  // once the first is up, any finger may press
  up({80, 20}, 2);
  EXPECT_EQ(tally(b).clicks, 1);
}

TEST_F(UiInputTest, HeldControlRemovedOrHiddenMidPressIsLetGoSafely) {
  GameObject* a = button("A", {0, 0, 40, 40});
  down({20, 20});
  engine_->remove(*a);
  engine_->run_frame(1.f / 60);  // A is destroyed here
  // The held object no longer exists at this point, so the release must not reach through an old
  // pointer.
  up({20, 20});
  EXPECT_EQ(ui_.held(), nullptr);
  // No control is left, so Tab has nothing to focus.
  key(Key::tab);
  EXPECT_EQ(ui_.focused(), nullptr);

  GameObject* b = button("B", {0, 0, 40, 40});
  down({20, 20});
  b->set_active(false);
  // update() is what notices that the held control is gone from view: it sends the release at
  // once, without waiting for the pointer to come up.
  ui_.update();
  EXPECT_EQ(ui_.held(), nullptr);
  EXPECT_EQ(tally(b).releases, 1) << "a hold-to-move button must hear that it was let go";
  // Shown again before the pointer comes up, so B lies under the release once more. It must still
  // get no second release and no click, because the hold ended when it was hidden.
  b->set_active(true);
  up({20, 20});
  EXPECT_EQ(tally(b).releases, 1);
  EXPECT_EQ(tally(b).clicks, 0);
}

// ---------------------------------------------------------------- keyboard

TEST_F(UiInputTest, TabMovesFocusThroughReachableControlsAndSpaceHoldsTheFocusedOne) {
  GameObject* a = button("A", {0, 0, 20, 20});
  GameObject* off = button("Off", {20, 0, 40, 20});
  off->get<Button>()->interactable = false;
  GameObject* t = at("T", {40, 0, 60, 20});
  add<Toggle>(*t);
  GameObject* f = field("F", {60, 0, 100, 20});
  // Lies under the dialog's box, (0,50)-(100,100), so Tab must pass it over, as it does the
  // disabled Off.
  button("Covered", {0, 60, 20, 80});
  add<Panel>(*at("Dialog", {0, 50, 100, 100}));

  std::vector<GameObject*> order;
  // Three controls can be reached, so the fourth Tab wraps round to the first.
  for (int i = 0; i < 4; ++i) {
    key(Key::tab);
    order.push_back(ui_.focused());
  }
  EXPECT_EQ(order, (std::vector<GameObject*>{a, t, f, a}));
  // Shift+Tab walks the other way: from A it wraps to F, and the next two go to T and back to A.
  key(Key::tab, true);
  EXPECT_EQ(ui_.focused(), f);
  key(Key::tab, true);
  key(Key::tab, true);
  ASSERT_EQ(ui_.focused(), a);

  key_down(Key::space);
  key_down(Key::space, true);  // auto-repeat
  EXPECT_EQ(ui_.held(), a);
  EXPECT_EQ(tally(a).presses, 1);
  ui_.key_up(Key::enter);  // not the key that holds it
  EXPECT_EQ(ui_.held(), a);
  ui_.key_up(Key::space);
  EXPECT_EQ(tally(a).clicks, 1);

  key_down(Key::enter);
  // Enter holds A when the focus moves on. A gets its release, which makes two, but no click, and
  // the later key_up of Enter finds nothing to let go.
  key(Key::tab);  // moving on while holding is sliding off
  ui_.key_up(Key::enter);
  EXPECT_EQ(tally(a).releases, 2);
  EXPECT_EQ(tally(a).clicks, 1);

  ASSERT_EQ(ui_.focused(), t);
  key(Key::space);
  EXPECT_TRUE(t->get<Toggle>()->value);

  // The point is on the dialog's panel, which is no control itself, and the focus still goes.
  click({50, 90});
  EXPECT_EQ(ui_.focused(), nullptr) << "pointing clears the focus ring";
}

TEST_F(UiInputTest, ShortcutPressesTheTopmostReachableButtonUntilItsKeyComesUp) {
  GameObject* low = button("Low", {0, 0, 20, 20});
  GameObject* high = button("High", {30, 0, 50, 20});
  GameObject* covered = button("Covered", {0, 60, 20, 80});
  // Both buttons answer to the same key. They don't overlap, so being topmost is a matter of order
  // alone: High was created later and wins.
  low->get<Button>()->shortcut = high->get<Button>()->shortcut = Key::left;
  covered->get<Button>()->shortcut = Key::d;
  add<Panel>(*at("Dialog", {0, 50, 100, 100}));

  key_down(Key::left);
  // A repeat must not press again, or a held key would count as many presses.
  key_down(Key::left, true);
  EXPECT_EQ(ui_.held(), high);
  EXPECT_EQ(tally(high).presses, 1);
  ui_.key_up(Key::left);
  EXPECT_EQ(tally(high).clicks, 1);
  EXPECT_EQ(tally(low).presses, 0);

  // With High hidden, the same key falls to Low.
  high->set_active(false);
  key(Key::left);
  EXPECT_EQ(tally(low).clicks, 1);

  key(Key::d);
  key(Key::escape);
  EXPECT_EQ(tally(covered).presses, 0) << "a dialog in front takes the keys from what it covers";
  EXPECT_EQ(ui_.held(), nullptr);
}

TEST_F(UiInputTest, PointerPressLetsGoOfAShortcutHoldWithoutAClick) {
  GameObject* a = button("A", {0, 0, 20, 20});
  GameObject* b = button("B", {50, 0, 70, 20});
  a->get<Button>()->shortcut = Key::right;
  key_down(Key::right);
  // The pointer takes over: A is released without a click before B is held.
  down({60, 10});
  EXPECT_EQ(ui_.held(), b);
  // Right no longer holds anything, so letting it up must leave the pointer's hold on B alone.
  ui_.key_up(Key::right);
  up({60, 10});
  EXPECT_EQ(tally(a).releases, 1);
  EXPECT_EQ(tally(a).clicks, 0);
  EXPECT_EQ(tally(b).clicks, 1);
}

TEST(ButtonShortcut, SceneNamesTheKeyAndAnUnknownNameIsRefused) {
  app::TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  auto engine = test::make_engine(dir.path());
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the scene is loaded.
  std::ofstream(dir.path() / "scenes" / "good.scene")
      << "scene good\nobject Go\n  component Button\n    shortcut space\nobject Seven\n  component Button\n"
         "    shortcut 7\n";
  // Key names are matched by case: "space" is a key, "Space" is not.
  std::ofstream(dir.path() / "scenes" / "bad.scene") << "scene bad\nobject Go\n  component Button\n    shortcut Space\n";

  // An empty string means the scene loaded. The test stops here otherwise, since find() below is
  // dereferenced unchecked.
  ASSERT_EQ(engine->load_scene_now("good"), "");
  EXPECT_EQ(engine->find("Go")->get<Button>()->shortcut, Key::space);
  EXPECT_EQ(engine->find("Seven")->get<Button>()->shortcut, Key::digit7);
  std::string error = engine->load_scene_now("bad");
  EXPECT_THAT(error, HasSubstr("'shortcut'"));
  EXPECT_THAT(error, HasSubstr("'Space'"));
}

// ---------------------------------------------------------------- typing

TEST_F(UiInputTest, TypingAppendsErasesWholeCharactersAndOwnsTheKeys) {
  GameObject* f = field("Name", {0, 0, 100, 20});
  GameObject* go = button("Go", {0, 50, 50, 70});
  // The shortcut is a letter that the test also types, so a key that leaked through while editing
  // would show up as a press.
  go->get<Button>()->shortcut = Key::a;

  ui_.text_input("x");
  EXPECT_EQ(input(f).text, "") << "nothing is typed before the field is clicked";
  click({50, 10});
  ASSERT_EQ(ui_.editing(), &input(f));
  EXPECT_EQ(ui_.focused(), f);

  // Composition text is kept apart from the field: it neither changes the text nor counts as a
  // change.
  ui_.text_editing("ぷ");
  EXPECT_EQ(ui_.composition(), "ぷ");
  ui_.text_input("ぷる");
  EXPECT_EQ(ui_.composition(), "") << "committed text ends the composition";
  // One keystroke arrives twice, as text and as a key. Only the text adds the letter, so the field
  // ends in a single "a".
  ui_.text_input("a");
  key(Key::a);
  EXPECT_EQ(tally(go).presses, 0) << "shortcuts are letters while typing";
  EXPECT_EQ(input(f).text, "ぷるa");
  // One change for each committed text, "ぷる" and "a".
  EXPECT_EQ(tally(f).changes, 2);

  ui_.text_editing("も");
  key(Key::backspace);
  EXPECT_EQ(input(f).text, "ぷるa") << "the input method erases its own composition";
  // An empty composition hands Backspace back to the field. The two that follow erase "a" and then
  // all three bytes of "る", which brings the changes from 2 to 4.
  ui_.text_editing("");
  key(Key::backspace);
  key(Key::backspace);
  EXPECT_EQ(input(f).text, "ぷ");
  EXPECT_EQ(tally(f).changes, 4);

  // The first two bytes of a three-byte character. The whole input is refused with a log line, so
  // the field can't end up holding half a character.
  ui_.text_input("\xE3\x81");  // cut short
  EXPECT_EQ(input(f).text, "ぷ");
  EXPECT_EQ(engine_->log().count("not UTF-8"), 1);
  // Control characters are dropped and the rest of the same input is kept.
  ui_.text_input("\tも\n");
  EXPECT_EQ(input(f).text, "ぷも");

  ui_.text_editing("ち");
  // Enter ends editing even in mid-composition, and the uncommitted "ち" is thrown away.
  key(Key::enter);
  EXPECT_EQ(ui_.editing(), nullptr);
  EXPECT_EQ(ui_.composition(), "");
  ui_.text_input("z");
  EXPECT_EQ(input(f).text, "ぷも");
  // With editing over, the letter works as a shortcut again.
  key(Key::a);
  EXPECT_EQ(tally(go).clicks, 1);
}

TEST_F(UiInputTest, EditingEndsOnAClickElsewhereOrWhenTheFieldIsHidden) {
  GameObject* f = field("Name", {0, 0, 100, 20});
  GameObject* go = button("Go", {0, 50, 50, 70});

  click({50, 10});
  click({50, 10});  // clicking the field again keeps editing
  ASSERT_EQ(ui_.editing(), &input(f));
  click({25, 60});
  EXPECT_EQ(ui_.editing(), nullptr);
  EXPECT_EQ(tally(go).clicks, 1) << "the click that ends editing still presses";

  key(Key::tab);
  ASSERT_EQ(ui_.focused(), f);
  // Enter on a focused field starts editing, the keyboard's counterpart to clicking it.
  key(Key::enter);
  ASSERT_EQ(ui_.editing(), &input(f));
  // A fresh Enter would end editing, so the repeat flag is what tells the two apart.
  ui_.key_down({.key = Key::enter, .repeat = true}, elements());
  EXPECT_EQ(ui_.editing(), &input(f)) << "a held Enter does not end what it began";
  f->set_active(false);
  // Hiding the field drops both editing and focus, but only once update() has run.
  ui_.update();
  EXPECT_EQ(ui_.editing(), nullptr);
  EXPECT_EQ(ui_.focused(), nullptr);
}

TEST(TextErase, BackspaceRemovesTheLastCodePoint) {
  struct Case {
    const char* name;
    std::string before, after;
  };
  // Backspace takes a whole character only if its bytes are complete. E3 calls for two more bytes
  // and has one, so only the 81 goes. A stray 81 after "a" goes alone and leaves the letter.
  const Case cases[] = {
      {"ASCII", "ab", "a"},
      {"two bytes", "aé", "a"},
      {"three bytes", "もち", "も"},
      {"four bytes", "a😀", "a"},
      {"cut-short tail loses a byte", "a\xE3\x81", "a\xE3"},
      {"stray continuation byte", "a\x81", "a"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = test::make_engine();
    GameObject* o = engine->create_object("F");
    // A Rect sits in the middle of its parent by default, so this one covers (45,45)-(55,55) and
    // the click at (50, 50) lands on it.
    static_cast<Rect*>(engine->add_component(*o, "Rect"))->size = {10, 10};
    auto* in = static_cast<TextInput*>(engine->add_component(*o, "TextInput"));
    // Set directly, because text_input would refuse the malformed cases.
    in->text = c.before;
    UiInput ui;
    auto elements = layout_ui(*engine, kCanvas);
    ui.pointer_down({50, 50}, elements);
    ui.pointer_up({50, 50}, elements);
    ASSERT_EQ(ui.editing(), in);
    ui.key_down({.key = Key::backspace}, elements);
    EXPECT_EQ(in->text, c.after);
  }
}

TEST(TextErase, Utf8Validity) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  // C3 lacks its second byte, C0 AF spells "/" in two bytes where one is enough, ED A0 80 would be
  // U+D800 and F4 90 80 80 would be U+110000. 80 can't begin a character, and FF occurs nowhere in
  // UTF-8.
  const Case cases[] = {
      {"", true},         {"ぷるもち 😀 é", true}, {"\xC3", false},         {"\xC0\xAF", false},  // overlong
      {"\xED\xA0\x80", false},                       {"\xF4\x90\x80\x80", false},  // surrogate, past U+10FFFF
      {"\x80", false},    {"\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_utf8(c.text), c.valid) << testing::PrintToString(std::string(c.text));
}

}  // namespace
