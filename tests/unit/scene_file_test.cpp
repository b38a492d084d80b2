// Building scenes from their files: what a well-formed file gives, and how a
// malformed one is refused (with file, line, object and key in the message)
// without touching the scene that is loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/engine.h"
#include "ui/ui.h"
#include "test_engine.h"

namespace {

using namespace pm;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Scene text is written into a temporary directory, loaded into an engine that knows the test
// component Holder, and checked either as built objects or as the message of a refusal.
// load_scene_now hands that message back; a change asked for with request_scene leaves it in
// take_errors instead. awakened counts Holder::awake calls across engines, so it shows whether a
// refused scene woke anything, and must be zeroed before it is used that way. The later tests do
// the same with part files, which are pulled in by include and may hold templates.
int awakened = 0;

// Refers to objects and components; has state a scene may not set.
struct Holder : Component {
  static constexpr const char* kTypeName = "Holder";
  // Ties the keys of a scene file to members. field() keys may be set by a file, while seen is
  // known but refused there because it is registered as state; op() makes Holder.poke a target for
  // a button's on_click.
  static void describe(TypeBuilder<Holder>& t) {
    t.field("target", &Holder::target)
        .field("label", &Holder::label)
        .field("pair", &Holder::pair)
        .field("count", &Holder::count)
        .field("ratio", &Holder::ratio)
        .field("flag", &Holder::flag)
        .state("seen", &Holder::seen)
        .op("poke", &Holder::poke);
  }
  void awake() override { ++awakened; }
  void poke() { ++seen; }

  Ref<GameObject> target;
  Ref<Text> label;
  std::array<Ref<GameObject>, 2> pair;
  int count = 0;
  float ratio = 0;
  bool flag = false;
  int seen = 0;
};

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  // A new engine over the same directory: an engine reads each scene file once.
  void fresh() {
    engine_.reset();
    awakened = 0;
    std::filesystem::create_directories(dir_.path() / "scenes");
    engine_ = test::make_engine<Holder>(dir_.path());
  }
  void TearDown() override { engine_.reset(); }

  // The stream is a temporary, closed at the end of the statement, so the whole text is written
  // out before a load. An engine that has already read this scene will not see a rewrite; call
  // fresh() first.
  void write(const std::string& scene, const std::string& text) {
    std::ofstream(dir_.path() / "scenes" / (scene + ".scene"), std::ios::binary) << text;
  }
  // Asks for exactly one match, so an unexpected duplicate cannot pass unseen. With A/B and C/B
  // loaded, asking for "B" throws.
  GameObject& object(std::string_view name) {
    auto all = engine_->find_all(name);
    if (all.size() != 1) throw std::runtime_error("expected one object named " + std::string(name));
    return *all.front();
  }

  app::TempDir dir_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(SceneFileTest, BuildsObjectsPropertiesAndFieldsAsWritten) {
  write("good",
        "scene good\n"
        "# a field may refer to an object further down\n"
        "object A\n"
        "  tag Player\n"
        "  position 1 -2 3.5\n"
        "  rotation 0 0 90\n"
        "  scale 2 2 2\n"
        "  component Holder\n"
        "    target Later\n"
        "    label C/B\n"
        "    pair A <none>\n"
        "    count -7\n"
        "    ratio 0.25\n"
        "    flag true\n"
        "  object B\n"
        "    active false\n"
        "    position 1 0 0\n"
        "object C\n"
        "  object B\n"
        "    component Text\n"
        "      text \"two \\\"quoted\\\" words\"\n"
        "      color #ff000080\n"
        "      align right\n"
        "object Later\n");
  ASSERT_EQ(engine_->load_scene_now("good"), "");
  EXPECT_EQ(engine_->active_scene(), "good");
  EXPECT_EQ(awakened, 1);

  GameObject& a = object("A");
  EXPECT_EQ(a.tag(), "Player");
  auto* holder = a.get<Holder>();
  ASSERT_NE(holder, nullptr);
  // Later is written last in the file, so this holds only if references are resolved after the
  // objects exist.
  EXPECT_EQ(holder->target.object(), &object("Later"));
  ASSERT_TRUE(holder->label);
  EXPECT_EQ(holder->label.object()->path(), "C/B");
  EXPECT_EQ(holder->pair[0].object(), &a);
  EXPECT_FALSE(holder->pair[1]);
  EXPECT_EQ(holder->count, -7);
  EXPECT_EQ(holder->ratio, 0.25f);
  EXPECT_TRUE(holder->flag);

  Text& text = *holder->label;
  EXPECT_EQ(text.text, "two \"quoted\" words");
  // The last two hex digits are alpha: 80 is 128, giving 128/255, while ff is a full 1.
  EXPECT_EQ(text.color, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(text.align, TextAlign::right);

  // A's child B: hidden, one unit along A's x, which A turns onto y and doubles.
  GameObject* ab = a.children().at(0);
  EXPECT_EQ(ab->path(), "A/B");
  EXPECT_FALSE(ab->shown());
  Vec3 p = ab->position();
  // B's local (1, 0, 0) is scaled to (2, 0, 0), turned 90 degrees about z to (0, 2, 0), then added
  // to A's (1, -2, 3.5), which gives (1, 0, 3.5).
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(p.z, 3.5, 1e-5);
}

// One refused file and what its message must hold. A null path means that the object is not
// checked, not that the message must name none.
struct BadScene {
  const char* name;
  std::string text;  // of scenes/bad.scene
  int line;
  const char* path;  // the object named in the message, or nullptr
  std::vector<const char*> parts;  // the offending key and what is wrong with it
};

const BadScene kBadScenes[] = {
    {"first statement is not 'scene'", "object A\n", 1, nullptr, {"'scene bad'"}},
    {"first statement after comments is not 'scene'", "# header\n\nobject A\n", 3, nullptr, {"'scene bad'"}},
    {"scene of another name", "# header\n\nscene other\nobject A\n", 3, nullptr, {"'other'", "'bad'"}},
    {"unknown statement at top level", "scene bad\nobject A\nthing x\n", 3, nullptr, {"'thing'"}},
    {"object without a name", "scene bad\nobject\n", 2, nullptr, {"'object'"}},
    {"unknown property", "scene bad\nobject A\n  object B\n    colour red\n", 4, "A/B", {"'colour'"}},
    {"unknown component type", "scene bad\nobject A\n  object B\n    component Nope\n", 4, "A/B", {"'Nope'"}},
    {"unknown field", "scene bad\nobject A\n  component Text\n    txt hi\n", 4, "A", {"'Text'", "'txt'"}},
    {"state set in the file", "scene bad\nobject A\n  component Holder\n    seen 3\n", 4, "A", {"'seen'"}},
    {"field set twice", "scene bad\nobject A\n  component Text\n    size 3\n    size 4\n", 5, "A", {"'size'"}},
    {"property set twice", "scene bad\nobject A\n  tag x\n  tag y\n", 4, "A", {"'tag'"}},
    {"text for a number", "scene bad\nobject A\n  component Text\n    size big\n", 4, "A", {"'size'", "'big'"}},
    {"text for a whole number", "scene bad\nobject A\n  component Holder\n    count 1.5\n", 4, "A",
     {"'count'", "'1.5'"}},
    {"not a flag", "scene bad\nobject A\n  active maybe\n", 3, "A", {"'active'", "'maybe'"}},
    {"property of wrong arity", "scene bad\nobject A\n  position 1 2\n", 3, "A", {"'position'", "3"}},
    {"field of wrong arity", "scene bad\nobject A\n  component Rect\n    size 1 2 3\n", 4, "A", {"'size'", "2"}},
    {"array of wrong arity", "scene bad\nobject A\n  component Holder\n    pair A\n", 4, "A", {"'pair'", "2"}},
    {"bad colour digits", "scene bad\nobject A\n  component Text\n    color #12345z\n", 4, "A", {"'color'"}},
    {"colour by name", "scene bad\nobject A\n  component Panel\n    color red\n", 4, "A", {"'color'"}},
    {"reference to a missing object", "scene bad\nobject A\n  component Holder\n    target Nope\n", 4, "A",
     {"'target'", "'Nope'"}},
    {"ambiguous bare name",
     "scene bad\nobject A\n  object B\nobject C\n  object B\n    component Holder\n      target B\n", 7, "C/B",
     {"'target'", "'B'", "path"}},
    {"missing path", "scene bad\nobject A\n  component Holder\n    target A/Nope\n", 4, "A", {"'target'", "A/Nope"}},
    {"component reference to an object without it", "scene bad\nobject A\n  component Holder\n    label A\n", 4,
     "A", {"'label'", "'A'"}},
    {"binding to an unknown type", "scene bad\nobject A\n  component Button\n    on_click Nope.go\n", 4, "A",
     {"'on_click'", "'Nope'"}},
    {"binding to an unknown operation",
     "scene bad\nobject A\n  component Holder\n  component Button\n    on_click Holder.nope\n", 5, "A",
     {"'on_click'", "'nope'"}},
    {"binding without TYPE.OP", "scene bad\nobject A\n  component Button\n    on_press poke\n", 4, "A",
     {"'on_press'", "'poke'"}},
    {"binding to a type not in the scene", "scene bad\nobject A\n  component Button\n    on_click SceneLink.load\n",
     4, "A", {"'on_click'", "'SceneLink'"}},
    {"binding to one of two components",
     "scene bad\nobject A\n  component Holder\nobject B\n  component Holder\n  component Button\n"
     "    on_click Holder.poke\n",
     7, "B", {"'on_click'", "2", "OBJECT/Holder.poke"}},
    {"binding to an object without the component",
     "scene bad\nobject A\n  component Holder\nobject B\n  component Button\n    on_click B/Holder.poke\n", 6, "B",
     {"'on_click'", "'Holder'"}},
    {"unterminated quote", "scene bad\nobject A\n  component Text\n    text \"open\n", 4, nullptr, {"unterminated"}},
    {"nested line under a field", "scene bad\nobject A\n  component Text\n    size 3\n      size 4\n", 5, "A",
     {"'size'"}},
    // Mis-indented lines must not vanish silently.
    {"nested line under a property", "scene bad\nobject A\n  tag x\n    position 1 2 3\n", 4, "A", {"'tag'"}},
    {"nested lines under the scene statement", "scene bad\n  object A\n", 2, nullptr, {"'scene'"}},
};

TEST_F(SceneFileTest, MalformedSceneIsRefusedWithWhereAndWhatAndTheLoadedSceneStays) {
  for (const BadScene& c : kBadScenes) {
    SCOPED_TRACE(c.name);
    fresh();
    write("good", "scene good\nobject Keep\n  component Holder\n    target Other\nobject Other\n");
    ASSERT_EQ(engine_->load_scene_now("good"), "");
    engine_->run_frame(1.0f / 60);
    // Addresses, not names: equal lists later mean that the very same objects stayed, not rebuilt
    // copies.
    const std::vector<GameObject*> before = engine_->objects();
    auto* holder = object("Keep").get<Holder>();
    // Loading good woke its own Holder; cleared so that a count above 0 can come only from the bad
    // scene.
    awakened = 0;

    write("bad", c.text);
    std::string error = engine_->load_scene_now("bad");
    if (error.empty()) {
      ADD_FAILURE() << "the scene was accepted";
      // An accepted scene has replaced good, so holder and the pointers in before may dangle; the
      // rest of the row must not touch them.
      continue;
    }
    EXPECT_THAT(error, HasSubstr("scenes/bad.scene:" + std::to_string(c.line) + ": "));
    if (c.path) {
      EXPECT_THAT(error, HasSubstr("object '" + std::string(c.path) + "'"));
    }
    for (const char* part : c.parts) EXPECT_THAT(error, HasSubstr(part));
    EXPECT_EQ(engine_->active_scene(), "good");
    EXPECT_EQ(engine_->objects(), before);
    EXPECT_EQ(awakened, 0);
    EXPECT_EQ(holder->target.object(), &object("Other"));
  }
}

// Three objects are called B, so a bare B would be refused as ambiguous. A/B and C/B start at a
// top-level object, while Deep/B starts at a child of R, which works because only one object is
// called Deep.
TEST_F(SceneFileTest, PathFormPicksOneOfTwoObjectsOfOneName) {
  write("paths",
        "scene paths\n"
        "object A\n  object B\n    tag under-a\n"
        "object C\n  object B\n    tag under-c\n"
        "  component Holder\n    target C/B\n    pair A/B C/B\n"
        "  component Button\n    on_click C/Holder.poke\n"
        "object R\n  object Deep\n    object B\n      tag under-deep\n"
        "object D\n  component Holder\n    target Deep/B\n");  // from a uniquely named object
  ASSERT_EQ(engine_->load_scene_now("paths"), "");
  EXPECT_EQ(object("D").get<Holder>()->target->tag(), "under-deep");
  auto* holder = object("C").get<Holder>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->target->tag(), "under-c");
  EXPECT_EQ(holder->pair[0]->tag(), "under-a");
  EXPECT_EQ(holder->pair[1]->tag(), "under-c");
  // A press and its release make one click, which runs poke on the Holder of C and raises seen to
  // 1.
  object("C").get<Button>()->pointer_down();
  object("C").get<Button>()->pointer_up(true);
  EXPECT_EQ(holder->seen, 1);
}

TEST_F(SceneFileTest, SceneChangeToARefusedSceneIsReportedAndTheFrameEndsInTheOldScene) {
  write("good", "scene good\nobject Stay\n");
  write("broken", "scene broken\nobject A\n  component Nope\n");
  ASSERT_EQ(engine_->load_scene_now("good"), "");
  GameObject* stay = &object("Stay");
  // Only asks: the load is tried within the next frame, which has no caller to return the message
  // to, so it goes to the engine's error list.
  engine_->request_scene("broken");
  engine_->run_frame(1.0f / 60);
  EXPECT_EQ(engine_->active_scene(), "good");
  EXPECT_THAT(engine_->objects(), ElementsAre(stay));
  auto errors = engine_->take_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("scenes/broken.scene:3: "));
  EXPECT_THAT(errors[0], HasSubstr("'Nope'"));
  // A missing file and a name that is not a scene name are refused the same way.
  EXPECT_THAT(engine_->load_scene_now("absent"), HasSubstr("absent"));
  // The path would lead back to good.scene, a real file, so the refusal rests on the form of the
  // name and not on a missing file.
  EXPECT_THAT(engine_->load_scene_now("../scenes/good"), HasSubstr("not a scene name"));
  EXPECT_EQ(engine_->active_scene(), "good");
  EXPECT_THAT(engine_->objects(), ElementsAre(stay));
}

}  // namespace

namespace {

class ScenePartsTest : public SceneFileTest {
 protected:
  void write_part(const std::string& part, const std::string& text) {
    std::ofstream(dir_.path() / "scenes" / (part + ".part"), std::ios::binary) << text;
  }
};

// The template itself makes no object, and the include puts its objects where the line stands:
// First, FromPart, then the balls. An object made from a template starts with the template's lines
// and replaces those it writes itself, so ball1 keeps the tag hazure but moves to 1 0 0, while
// ball2 takes the tag S and stays at 9 9 9.
TEST_F(ScenePartsTest, IncludesAndTemplatesBuildAsIfWrittenInPlace) {
  write_part("props", "template Ball\n  tag hazure\n  position 9 9 9\n  component Holder\n    count 7\n"
                      "object FromPart\n  component Holder\n    target ball2\n");
  write("lot", "scene lot\nobject First\ninclude props\nobject ball1 from Ball\n  position 1 0 0\n"
               "object ball2 from Ball\n  tag S\n");
  ASSERT_EQ(engine_->load_scene_now("lot"), "");
  std::vector<std::string> names;
  for (GameObject* o : engine_->objects()) names.push_back(o->name());
  EXPECT_THAT(names, ElementsAre("First", "FromPart", "ball1", "ball2"));
  EXPECT_EQ(object("ball1").tag(), "hazure");
  EXPECT_TRUE(test::near(object("ball1").position(), {1, 0, 0}));  // its own line overrides the template's
  EXPECT_EQ(object("ball2").tag(), "S");
  EXPECT_TRUE(test::near(object("ball2").position(), {9, 9, 9}));
  EXPECT_EQ(object("ball2").get<Holder>()->count, 7);
  // A field in a part may refer to an object of the including file.
  EXPECT_EQ(object("FromPart").get<Holder>()->target.object(), &object("ball2"));
}

TEST_F(ScenePartsTest, BadPartsAreRefusedNamingTheFileAndLine) {
  struct Case {
    const char* scene;
    const char* part;
    const char* where;
  };
  const Case cases[] = {
      {"scene bad\ninclude nowhere\n", "", "scenes/bad.scene:2: no part 'nowhere'"},
      {"scene bad\ninclude p\n", "object A\n  colour red\n", "scenes/p.part:2: object 'A': unknown property 'colour'"},
      {"scene bad\ninclude p\n", "include p\n", "scenes/p.part:1: part 'p' includes itself"},
      {"scene bad\ninclude ../p\n", "", "scenes/bad.scene:2: '../p' is not a part name"},
      {"scene bad\nobject A from Missing\n", "", "scenes/bad.scene:2: no template named 'Missing'"},
      {"scene bad\ntemplate T\ntemplate T\n", "", "scenes/bad.scene:3: template 'T' is defined twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    fresh();
    // Written for every row, empty where the row does not use it, so text from the row before
    // cannot linger.
    write_part("p", c.part);
    write("bad", c.scene);
    EXPECT_THAT(engine_->load_scene_now("bad"), HasSubstr(c.where));
  }
}

}  // namespace
