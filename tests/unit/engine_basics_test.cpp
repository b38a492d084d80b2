// The engine's small pieces: the line tokenizer, data-file nesting, the random
// source, Euler angles and rotations, and references that outlive their target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/scene_file.h"
#include "engine/ref.h"
#include "engine/tokens.h"
#include "ui/ui.h"
#include "test_engine.h"

namespace {

using namespace pm;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ---------------------------------------------------------------- tokenizer

TEST(Tokenize, SplitsOnBlanksAndReadsQuotedTokens) {
  struct Case {
    const char* name;
    std::string_view line;
    std::vector<std::string> items;
  };
  // Quotes and backslashes are special only in a token that begins with a quote; inside a plain
  // token they are ordinary characters.
  const Case cases[] = {
      {"blanks", "a bb   ccc", {"a", "bb", "ccc"}},
      {"tabs and carriage returns are blanks", "\ta\tb \r", {"a", "b"}},
      {"quoted blanks", R"("two words" x)", {"two words", "x"}},
      {"escaped quote", R"("say \"hi\"")", {R"(say "hi")"}},
      {"escaped backslash", R"("a\\b" c)", {R"(a\b)", "c"}},
      {"empty quoted token", R"("" x)", {"", "x"}},
      {"quote inside a plain token", R"(a"b)", {R"(a"b)"}},
      {"backslash in a plain token", R"(a\b)", {R"(a\b)"}},
      {"UTF-8", "\"ぷる もち\" 景品", {"ぷる もち", "景品"}},
      {"empty line", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty quoted token counts as an item, while an empty line gives no items and no error.
    Tokens t = tokenize(c.line);
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.items, c.items);
  }
}

TEST(Tokenize, RefusesMalformedQuotes) {
  struct Case {
    std::string_view line;
    const char* error_part;
  };
  // These are raw strings, so the second line holds a backslash and the letter n, not a line
  // break: an escape the tokenizer does not know. In the third the line ends right after the
  // backslash, and in the last the closing quote runs straight into more text.
  const Case cases[] = {
      {R"(a "open)", "unterminated"},
      {R"("a\nb")", "escape"},
      {R"("ends in\)", "escape"},
      {R"("a"b)", "followed by a blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_THAT(tokenize(c.line).error, HasSubstr(c.error_part));
  }
}

TEST(Tokenize, QuoteTokenGivesBackTheTextUnchanged) {
  // The texts include the ones a plain token cannot carry: empty, with blanks, with a leading
  // quote, and with a tab or carriage return, which the tokenizer would otherwise split on.
  for (std::string text : {"plain", "two words", "", "\"lead", "mid\"quote", R"(back\slash)", "tab\tin",
                           "cr\rin", R"(\"both\)", "ぷる もち", " "}) {
    SCOPED_TRACE(text);
    Tokens t = tokenize(quote_token(text));
    EXPECT_EQ(t.error, "");
    // Exactly one item must come back; a text split in two or lost altogether fails here as well.
    EXPECT_THAT(t.items, ElementsAre(text));
  }
}

// ---------------------------------------------------------------- data files

std::vector<std::string> keys(const std::vector<DataNode>& nodes) {
  // Flattens one level of nodes to "key:line", such as "child1:2", so that order, nesting and line
  // numbers are compared together. A node without tokens gets a placeholder, because key() is not
  // asked for a token that is not there.
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back((n.tokens.empty() ? "<no tokens>" : n.key()) + ":" + std::to_string(n.line));
  return out;
}

TEST(DataFile, NestsByIndentationAndKeepsLineNumbers) {
  const char* text =
      "top a\n"                  // 1
      "  child1 \"x y\"\n"       // 2
      "    grand\n"              // 3
      "\n"                       // 4
      "      # indented comment\n"  // 5
      "  child2\r\n"             // 6
      "# comment\n"              // 7
      "other\n"                  // 8
      "      deep\n"             // 9
      "   middle\n"              // 10: less than deep, more than other
      "tail";                    // 11, no newline at the end
  DataFile f = parse_data_file(text, "scenes/x.scene");
  ASSERT_EQ(f.error, "");
  EXPECT_THAT(keys(f.roots), ElementsAre("top:1", "other:8", "tail:11"));
  const DataNode& top = f.roots[0];
  EXPECT_THAT(top.tokens, ElementsAre("top", "a"));
  EXPECT_THAT(keys(top.children), ElementsAre("child1:2", "child2:6"));
  EXPECT_THAT(top.children[0].tokens, ElementsAre("child1", "x y"));
  EXPECT_THAT(keys(top.children[0].children), ElementsAre("grand:3"));
  EXPECT_THAT(top.children[1].tokens, ElementsAre("child2"));
  // "deep" is indented by 6 and "middle" by 3. Going back to a depth not seen before is allowed:
  // "middle" closes "deep" and hangs from the nearest line with less indentation, "other" at 0.
  EXPECT_THAT(keys(f.roots[1].children), ElementsAre("deep:9", "middle:10"));
  EXPECT_THAT(f.roots[1].children[0].children, IsEmpty());
}

// Carriage returns are blanks, so a line of nothing else is a blank line (as
// in a file whose line ends were converted twice).
TEST(DataFile, LineOfBlanksAndCarriageReturnsIsBlank) {
  DataFile f = parse_data_file("a\n\r\r\n \r \r\nb\n", "scenes/x.scene");
  ASSERT_EQ(f.error, "");
  EXPECT_THAT(keys(f.roots), ElementsAre("a:1", "b:4"));
  EXPECT_THAT(f.roots[0].children, IsEmpty());
}

// Before a comment's '#' too; and a line whose first token begins with '#'
// (quoted in the file) is written back quoted, so it reads back as a line.
TEST(DataFile, CarriageReturnsBeforeAHashMakeACommentAndAHashTokenWritesBackQuoted) {
  for (const char* text : {"\r#", "\r# comment\n", "a\n  \r\t# note\nb\n"}) {
    DataFile f = parse_data_file(text, "f");
    ASSERT_EQ(f.error, "") << text;
    // The first two texts hold nothing but a comment and may leave no roots at all; what matters
    // is that no comment turns into a node.
    for (const DataNode& root : f.roots) EXPECT_NE(root.key().front(), '#') << text;
  }
  // Quoting lets a token begin with '#'. Both the root and its child do so here, because losing
  // the quotes when writing would turn either line into a comment and drop it.
  DataFile hashed = parse_data_file("\"#x\" y\n  \"#z\"\n", "f");
  ASSERT_EQ(hashed.error, "");
  const std::string written = write_data_file(hashed);
  DataFile again = parse_data_file(written, "f");
  ASSERT_EQ(again.roots.size(), 1u) << written;
  EXPECT_EQ(again.roots[0].key(), "#x");
  ASSERT_EQ(again.roots[0].children.size(), 1u) << written;
  // Writing what was read back must give the same bytes, so the written form is stable after one
  // pass.
  EXPECT_EQ(write_data_file(again), written);
}

TEST(DataFile, UnterminatedQuoteNamesFileAndLine) {
  DataFile f = parse_data_file("scene x\n\nobject A\n  tag \"open\n", "scenes/x.scene");
  EXPECT_THAT(f.error, HasSubstr("scenes/x.scene:4: "));
  EXPECT_THAT(f.error, HasSubstr("unterminated"));
}

// ---------------------------------------------------------------- random

std::vector<int> draws(Random& r, int n, int lo, int hi) {
  // The numbers are kept in the order drawn, so two runs can be compared as whole sequences.
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(r.range(lo, hi));
  return out;
}

TEST(Random, OneSeedGivesOneSequence) {
  Random a(42), b(42), c(43);
  auto first = draws(a, 200, 0, 1000);
  EXPECT_EQ(first, draws(b, 200, 0, 1000));
  EXPECT_NE(first, draws(c, 200, 0, 1000));
  // The counter goes up by one for each number drawn, and reseeding sets it back to 0 along with
  // the sequence.
  EXPECT_EQ(a.draws(), 200u);
  a.reseed(42);
  EXPECT_EQ(a.draws(), 0u);
  EXPECT_EQ(draws(a, 200, 0, 1000), first);
}

TEST(Random, BoundsAreInclusiveAndEveryValueIsEquallyLikely) {
  Random r(7);
  // Seven slots let the values 1 to 6 serve as indexes directly; slot 0 stays unused. The range is
  // asserted before the value is used as an index.
  std::array<int, 7> count{};
  for (int v : draws(r, 60000, 1, 6)) {
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    ++count[static_cast<std::size_t>(v)];
  }
  for (int v = 1; v <= 6; ++v) {
    // 60000 draws over six values give 10000 each on average. The standard deviation is about 91,
    // so a margin of 600 is wide for an even source, and the fixed seed makes the outcome
    // repeatable.
    EXPECT_GT(count[v], 9400) << v;
    EXPECT_LT(count[v], 10600) << v;
  }

  struct Case {
    int lo, hi;
  };
  // These ranges sit at the ends of int. The last one holds 2^32 values, a count that does not fit
  // in 32 bits, so a width computed in int would overflow.
  for (const Case& c : {Case{-3, -3}, Case{INT_MAX - 1, INT_MAX}, Case{INT_MIN, INT_MIN + 1}, Case{INT_MIN, INT_MAX}}) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    bool saw_lo = false, saw_hi = false;
    for (int v : draws(r, 2000, c.lo, c.hi)) {
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      saw_lo |= v == c.lo;
      saw_hi |= v == c.hi;
    }
    // The difference is taken in long long for the same reason. Only ranges of one or two values
    // are sure enough to show both ends within 2000 draws.
    if (static_cast<long long>(c.hi) - c.lo <= 1) {
      EXPECT_TRUE(saw_lo);
      EXPECT_TRUE(saw_hi);
    }
  }
  EXPECT_EQ(r.range(5, 4), 5) << "an empty range gives its lower bound";
}

TEST(Random, QueuedNumbersReachTheNextDrawsAndOutOfRangeOnesAreReported) {
  Random r(1);
  // Queued numbers are used up first in, first out, one for each draw, and are checked against the
  // range of the draw that takes them, not when they are queued.
  r.force(3);
  r.force(9);
  r.force(12);
  r.force(6);
  EXPECT_EQ(r.range(1, 6), 3);
  EXPECT_EQ(r.take_error(), "");
  EXPECT_EQ(r.range(1, 6), 1) << "an out-of-range number gives the lower bound";
  // This draw takes the 12, which is out of range as well and also gives 1. The error already held
  // from the 9 is not replaced.
  EXPECT_EQ(r.range(1, 6), 1);
  EXPECT_EQ(r.range(1, 6), 6);
  std::string error = r.take_error();
  EXPECT_THAT(error, HasSubstr("9")) << "the first bad number is the one reported";
  EXPECT_THAT(error, HasSubstr("1 to 6"));
  EXPECT_THAT(error, ::testing::Not(HasSubstr("12")));
  // Taking the error clears it, so a second call gives nothing.
  EXPECT_EQ(r.take_error(), "");

  r.force(4);
  r.clear_forced();
  Random fresh(1);
  // The four forced draws above used nothing from the generator: with seed 1 it still stands at
  // its beginning and matches a fresh one.
  EXPECT_EQ(draws(r, 50, 1, 100), draws(fresh, 50, 1, 100)) << "queued numbers leave the generator alone";
}

// ---------------------------------------------------------------- rotations

using test::near;

TEST(Rotation, EulerAnglesApplyZThenXThenY) {
  struct Case {
    Vec3 angles, v, turned;
  };
  // The mixed cases tell the orders apart. With 90 about y and z, z first takes (1,0,0) to
  // (0,1,0), which y leaves alone; y first would give (0,0,-1).
  const Case cases[] = {
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  // z before y
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},  // z before x
      {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},  // x before y
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.angles.x << "," << c.angles.y << "," << c.angles.z);
    EXPECT_TRUE(near(Quat::from_euler(c.angles).rotate(c.v), c.turned, 1e-5f));
  }
}

TEST(Rotation, EulerToQuaternionToEulerGivesTheSameRotation) {
  // The list includes angles beyond a full turn and x at or near 90 and 270 degrees, where y and z
  // turn about the same axis and many angle triples mean one rotation.
  const Vec3 angles[] = {
      {0, 0, 0},       {30, 0, 0},     {0, 45, 0},      {0, 0, 60},     {10, 20, 30},   {-30, -45, -60},
      {45, 170, -100}, {120, 45, 30},  {180, 0, 0},     {0, 180, 180},  {359, 361, 720}, {90, 0, 0},
      {-90, 30, 0},    {90, 20, 40},   {270, 10, 20},   {89.9f, 10, 20}, {-89.5f, 60, 15}, {45, 45, 45},
  };
  // Since the angles themselves may come back different, the rotations are compared by where they
  // take these unit vectors: two axes and a slanted one.
  const Vec3 probes[] = {{1, 0, 0}, {0, 1, 0}, {0.267261f, 0.534522f, 0.801784f}};
  for (const Vec3& a : angles) {
    SCOPED_TRACE(::testing::Message() << a.x << "," << a.y << "," << a.z);
    Quat q = Quat::from_euler(a);
    Vec3 e = q.to_euler();
    for (float v : {e.x, e.y, e.z}) {
      // Angles are given in the range 0 to below 360, so a small negative result must not be
      // rounded up to 360 itself.
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
    Quat back = Quat::from_euler(e);
    for (const Vec3& p : probes) EXPECT_TRUE(near(back.rotate(p), q.rotate(p), 2e-4f));
  }
  // Away from those poles, with x within 90 degrees of zero either way (350 stands for -10), the
  // very same angles come back.
  EXPECT_TRUE(near(Quat::from_euler({10, 20, 30}).to_euler(), {10, 20, 30}, 1e-3f));
  EXPECT_TRUE(near(Quat::from_euler({350, 200, 5}).to_euler(), {350, 200, 5}, 1e-3f));
}

// ---------------------------------------------------------------- references

TEST(RefTest, ReadsEmptyOnceItsTargetHasGone) {
  auto owner = test::make_engine();
  Engine& engine = *owner;
  GameObject* a = engine.create_object("A");
  GameObject* b = engine.create_object("B");
  GameObject* c = engine.create_object("C");
  // B hangs from A, so removing A must also empty the references to B's component.
  b->set_parent(a, false);
  auto* text = static_cast<Text*>(engine.add_component(*a, "Text"));
  Component* image = engine.add_component(*b, "Image");

  Ref<GameObject> to_a(a), to_c(c);
  // A copied reference follows the target by itself and must read empty just like the one it was
  // copied from.
  Ref<GameObject> copy = to_a;
  Ref<Text> to_text(text);
  Ref<Component> to_image(image);
  EXPECT_EQ(to_text.object(), a);
  EXPECT_EQ(to_image.object(), b);

  engine.remove(*a);
  EXPECT_TRUE(to_a) << "still there until the end of the frame";
  EXPECT_EQ(to_text->size, 32);
  engine.run_frame(1.0f / 60);

  for (bool alive : {static_cast<bool>(to_a), static_cast<bool>(copy), static_cast<bool>(to_text),
                     static_cast<bool>(to_image)})
    EXPECT_FALSE(alive);
  // get() and object() report a missing target as null, while following the reference throws, so a
  // caller can test first or let the error surface.
  EXPECT_EQ(to_text.get(), nullptr);
  EXPECT_EQ(to_image.object(), nullptr);
  EXPECT_THROW((void)to_text->text, MissingReference);
  EXPECT_THROW((void)*to_a, MissingReference);
  EXPECT_TRUE(to_c) << "other objects are untouched";
  EXPECT_EQ(&*to_c, c);

  Ref<GameObject> unset;
  EXPECT_FALSE(unset);
  EXPECT_THROW((void)*unset, MissingReference);
  to_c.reset();
  EXPECT_FALSE(to_c);
}

}  // namespace
