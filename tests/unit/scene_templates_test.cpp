// Parts and templates with parameters and per-child overrides: what a file
// resolves to (written back as the plain file the builder sees), and how a
// misused parameter or override is refused with its file and line.
#include "engine/scene_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/runtime.h"

namespace {

using namespace pm;
using ::testing::HasSubstr;

// GoogleTest builds a new fixture object for each test, so files written by one test are not seen
// by the next. Tests compare text with text: resolve() reads a scene and writes the result back
// out, so an expectation is the plain scene itself.
class SceneTemplatesTest : public ::testing::Test {
 protected:
  // An ofstream does not create missing folders and reports nothing when its open fails, so this
  // folder has to exist before the first write().
  void SetUp() override { std::filesystem::create_directories(dir_.path() / "scenes"); }
  // Binary mode keeps the line ends and UTF-8 bytes as given. The temporary stream closes at the
  // end of the statement, so the file is complete before anything reads it.
  void write(const std::string& file, const std::string& text) {
    std::ofstream(dir_.path() / "scenes" / file, std::ios::binary) << text;
  }
  // The scene `t` as the builder sees it, or the error.
  std::string resolve(const std::string& scene_text) {
    // Each call replaces t.scene, so one test can resolve many scenes in a row while the parts it
    // wrote earlier stay in place.
    write("t.scene", scene_text);
    DataFile file;
    std::string error;
    // The prefix keeps a refusal apart from resolved text, and a test that expected a scene prints
    // the reason when it fails.
    if (!read_scene_file(dir_.path() / "scenes", "t", file, error)) return "error: " + error;
    return write_data_file(file);
  }

  app::TempDir dir_;
};

// Play gives w=340, which beats the default 260, so the size becomes 340 84; colour is not given
// and falls back to #e0607e. The braces in ${label}Label end the parameter name before the literal
// text, and $$1 comes out as $1. The resolved object name holds a space, so it is written back in
// quotes.
TEST_F(SceneTemplatesTest, ParametersFillTheTemplatesLinesWithDefaultsAndQuotedValues) {
  EXPECT_EQ(resolve("scene t\n"
                    "template Button label on_click w=260 colour=#e0607e\n"
                    "  component Rect\n"
                    "    size $w 84\n"
                    "  component Button\n"
                    "    on_click $on_click\n"
                    "  object ${label}Label\n"
                    "    component Text\n"
                    "      text \"$label costs $$1\"\n"
                    "      color $colour\n"
                    "object Play from Button label=\"two words\" on_click=x.go w=340\n"
                    "  position 0 -305 0\n"),
            "scene t\n"
            "object Play\n"
            "  position 0 -305 0\n"
            "  component Rect\n"
            "    size 340 84\n"
            "  component Button\n"
            "    on_click x.go\n"
            "  object \"two wordsLabel\"\n"
            "    component Text\n"
            "      text \"two words costs $1\"\n"
            "      color #e0607e\n");
}

// Values pass through two levels: Page, used by Centre, names its first child Centre1 and hands
// k=1 to Cell, whose default for count then becomes Count1. The same k also ends up inside the
// binding, as col.kae1.
TEST_F(SceneTemplatesTest, TemplatesUseTemplatesPassingTheirParametersOn) {
  EXPECT_EQ(resolve("scene t\n"
                    "template Cell k count=Count$k\n"     // a default may use earlier parameters
                    "  object $count\n"
                    "  component Button\n"
                    "    on_click col.kae$k\n"
                    "template Page\n"                       // $name: the object's own name
                    "  object ${name}1 from Cell k=1\n"
                    "  object ${name}2 from Cell k=2\n"
                    "object Centre from Page\n"),
            "scene t\n"
            "object Centre\n"
            "  object Centre1\n"
            "    object Count1\n"
            "    component Button\n"
            "      on_click col.kae1\n"
            "  object Centre2\n"
            "    object Count2\n"
            "    component Button\n"
            "      on_click col.kae2\n");
}

// Merged entries keep the template's order and new ones go to the end. Panel keeps its colour, has
// radius 36 replaced by 12 in place and gains border last; Toggle lands after Picture because it
// is added behind everything the template gave.
TEST_F(SceneTemplatesTest, AnObjectOverridesPropertiesFieldsAndChildrenOfItsTemplate) {
  EXPECT_EQ(resolve("scene t\n"
                    "template Card\n"
                    "  position 9 9 0\n"
                    "  active false\n"
                    "  component Panel\n"
                    "    color #ffffff\n"
                    "    radius 36\n"
                    "  component Button\n"
                    "    on_click a.one\n"
                    "    on_click a.two\n"
                    "  object Title\n"
                    "    component Text\n"
                    "      text \"\"\n"
                    "      size 36\n"
                    "  object Picture\n"
                    "object Centre from Card\n"
                    "  position 0 0 0\n"          // replaces the template's
                    "  component Panel\n"          // sets fields of the template's Panel
                    "    radius 12\n"
                    "    border 4\n"
                    "  component Button\n"         // a binding given replaces all of the template's
                    "    on_click b.only\n"
                    "  component Toggle\n"         // a type the template lacks is added
                    "  object Title\n"             // reaches into the template's child
                    "    component Text\n"
                    "      size 30\n"
                    "  object Extra\n"),           // a new child comes after the template's
            "scene t\n"
            "object Centre\n"
            "  position 0 0 0\n"
            "  active false\n"
            "  component Panel\n"
            "    color #ffffff\n"
            "    radius 12\n"
            "    border 4\n"
            "  component Button\n"
            "    on_click b.only\n"
            "  object Title\n"
            "    component Text\n"
            "      text \"\"\n"
            "      size 30\n"
            "  object Picture\n"
            "  component Toggle\n"
            "  object Extra\n");
}

// Line declares only size, yet its body also uses $colour, which resolves to the parameter of the
// part around it. The text field comes last in the result because the object adds it to the Text
// component that Line supplies.
TEST_F(SceneTemplatesTest, PartsTakeParametersAndTheirTemplatesKeepTheirOwn) {
  write("sign.part",
        "parameters title colour=#5a3a50\n"
        "template Line size\n"
        "  component Text\n"
        "    size $size\n"
        "    color $colour\n"
        "object Title from Line size=34\n"
        "  component Text\n"
        "    text $title\n");
  // Only title is passed, so colour takes the part's default. The include line leaves no trace in
  // the result: the part's object stands at the top level of the scene.
  EXPECT_EQ(resolve("scene t\ninclude sign title=\"ステージ 1\"\n"),
            "scene t\n"
            "object Title\n"
            "  component Text\n"
            "    size 34\n"
            "    color #5a3a50\n"
            "    text \"ステージ 1\"\n");
}

TEST_F(SceneTemplatesTest, MisusedParametersAndOverridesAreRefusedWithFileAndLine) {
  // Two cases include p: one leaves out a, the other gives a=1 so that only the unknown b can be
  // refused. The error for the late part must name the part's own file, not the scene that
  // includes it.
  write("p.part", "parameters a\nobject A\n  tag $a\n");
  write("late.part", "object A\nparameters a\n");
  // The first member is a whole scene text, the second the message expected for it, starting at
  // the relative path.
  struct Case {
    const char* scene;
    const char* error;
  };
  const Case cases[] = {
      {"scene t\ntemplate T a\nobject X from T\n", "scenes/t.scene:3: object 'X': template 'T' needs a value for 'a'"},
      {"scene t\ntemplate T\nobject X from T b=1\n", "scenes/t.scene:3: object 'X': template 'T' has no parameter 'b'"},
      {"scene t\ntemplate T a\nobject X from T a=1 a=2\n", "scenes/t.scene:3: object 'X': parameter 'a' is given twice"},
      {"scene t\ntemplate T a\nobject X from T 1\n", "scenes/t.scene:3: object 'X': '1' is not NAME=VALUE"},
      {"scene t\ntemplate T a a\n", "scenes/t.scene:2: parameter 'a' is declared twice"},
      {"scene t\ntemplate T 9x\n", "scenes/t.scene:2: '9x' is not a parameter"},
      {"scene t\ntemplate T name\n", "scenes/t.scene:2: 'name' is every template's own parameter"},
      {"scene t\ntemplate T\nobject X from T name=Y\n", "scenes/t.scene:3: object 'X': 'name' is the object's own name"},
      // A typo shows even in a template nothing uses.
      {"scene t\ntemplate T size\n  tag $sise\n", "scenes/t.scene:3: template 'T' has no parameter 'sise'"},
      {"scene t\nobject A\n  tag $a\n", "scenes/t.scene:3: '$a' is not a parameter here (write $$ for a dollar sign)"},
      {"scene t\ntemplate T\n  tag ${a\n", "scenes/t.scene:3: '${a': '${' without a parameter name and '}'"},
      {"scene t\ntemplate T\n  object I from T\nobject X from T\n", "scenes/t.scene:3: object 'X': template 'T' uses itself"},
      {"scene t\ntemplate T\n  component Text\n  component Text\nobject X from T\n  component Text\n",
       "scenes/t.scene:6: object 'X': the template gives 2 components 'Text'"},
      {"scene t\ninclude p\n", "scenes/t.scene:2: part 'p' needs a value for 'a'"},
      {"scene t\ninclude p a=1 b=2\n", "scenes/t.scene:2: part 'p' has no parameter 'b'"},
      {"scene t\ninclude late\n", "scenes/late.part:2: 'parameters' must be the part's first statement"},
  };
  for (const Case& c : cases) {
    // The cases share one assertion, so the trace is what tells which scene failed.
    SCOPED_TRACE(c.scene);
    // Joining the prefix to the path requires the message to start with that path; only text after
    // the expected part may differ.
    EXPECT_THAT(resolve(c.scene), HasSubstr(std::string("error: ") + c.error));
  }
}

}  // namespace
