// The scenario driver: exit codes and messages, lines and tokens, references,
// script errors, controls, the frame clock, the store, and a new launch.
#include "app/driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "storage/settings_store.h"
#include "ui/ui.h"
#include "test_engine.h"

namespace {

using namespace pm;
using app::Driver;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// What the controls of scenes/controls.scene did.
struct Counter : Component {
  static constexpr const char* kTypeName = "Counter";
  static void describe(TypeBuilder<Counter>& t) {
    // Only these two counters are readable from a script, as in `expect field Counter.changes 1`;
    // the others are read directly from C++. The operations are reachable by name for the scene
    // and for `call`.
    t.state("presses", &Counter::presses)
        .state("changes", &Counter::changes)
        .op("press", &Counter::press)
        .op("release", &Counter::release)
        .op("click", &Counter::click)
        .op("other_press", &Counter::other_press)
        .op("other_release", &Counter::other_release)
        .op("other_click", &Counter::other_click)
        .op("change", &Counter::change);
  }
  void press() { ++presses; }
  void release() { ++releases; }
  void click() { ++clicks; }
  void other_press() { ++other_presses; }
  void other_release() { ++other_releases; }
  void other_click() { ++other_clicks; }
  void change() { ++changes; }
  int presses = 0, releases = 0, clicks = 0, other_presses = 0, other_releases = 0, other_clicks = 0, changes = 0;
};

// Counts frames and their times.
struct Clock : Component {
  static constexpr const char* kTypeName = "Clock";
  static void describe(TypeBuilder<Clock>& t) {
    // dt is kept both summed and as its last value, so a test can tell the number of frames from
    // their length.
    t.state("frames", &Clock::frames).state("elapsed", &Clock::elapsed).state("last_dt", &Clock::last_dt);
  }
  void update(float dt) override {
    ++frames;
    elapsed += dt;
    last_dt = dt;
  }
  int frames = 0;
  float elapsed = 0, last_dt = 0;
};

// Draws from the game's random source.
struct Dice : Component {
  static constexpr const char* kTypeName = "Dice";
  static void describe(TypeBuilder<Dice>& t) { t.state("last", &Dice::last).op("roll", &Dice::roll); }
  // The range 1 to 6 matters to the queued-number test: 4 and 6 are valid draws, while a queued 7
  // must be refused at this call.
  void roll() { last = engine().random().range(1, 6); }
  int last = 0;
};

// The only one of its type in scenes/refs.scene.
struct Solo : Component {
  static constexpr const char* kTypeName = "Solo";
  // One single reference and one list, so that scripts can exercise `Solo.to`, `Solo.many[0]` and
  // the errors for an index that does not fit.
  static void describe(TypeBuilder<Solo>& t) { t.field("to", &Solo::to).field("many", &Solo::many); }
  Ref<GameObject> to;
  std::vector<Ref<GameObject>> many;
};

// Two of these in scenes/refs.scene.
struct Pointers : Component {
  static constexpr const char* kTypeName = "Pointers";
  // As two objects carry this type, `Pointers.one` alone is ambiguous; scripts must put the object
  // first, as in `Alpha/Pointers.one`.
  static void describe(TypeBuilder<Pointers>& t) { t.field("one", &Pointers::one); }
  Ref<GameObject> one;
};

// Holds one engine and one driver over a temporary store. Each test starts on the test scenes; a
// test of the real game calls open_game() first, which replaces both. Successive run() calls go to
// the same driver, so a scene loaded by one script is still there for the next.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { open_test_tree(); }
  void TearDown() override { close(); }

  // The driver was built on a reference to the engine, so it has to go first. Tests also call this
  // to end a session before they open the store file on their own.
  void close() {
    driver_.reset();
    engine_.reset();
  }
  // The test scenes under tests/data with the test types.
  void open_test_tree() {
    // The old engine is closed before the new one opens the same store file. The file stays in
    // dir_, so stored values pass from one engine to the next within a test.
    close();
    engine_ = test::make_engine<Counter, Clock, Dice, Solo, Pointers>(
        test::kTestResources, SettingsStore::open(dir_.path() / "store.sqlite3"));
    driver_ = std::make_unique<Driver>(*engine_, out_, err_);
  }
  // The game's own scenes and types, as `purumochi drive` runs them.
  void open_game() {
    close();
    std::ofstream(dir_.path() / "config");  // no settings of the developer's leak in
    app::RuntimeOptions options;
    options.data_dir = dir_.path();
    options.config_file = dir_.path() / "config";
    options.resources = PURUMOCHI_RESOURCE_DIR;
    engine_ = app::make_engine(options);
    driver_ = std::make_unique<Driver>(*engine_, out_, err_);
  }

  int run(const std::string& script) {
    // Both streams are emptied first, so out() and err() show the last script only.
    out_.str("");
    err_.str("");
    std::istringstream in(script);
    // The name given here is the prefix of every message, which is why the tests expect texts such
    // as "t.pm:3: ".
    return driver_->run(in, "t.pm");
  }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  template <class T>
  T& component() {
    // Throws when the component is missing, which gtest reports as a failure of this test, instead
    // of following a null pointer. The reference belongs to the current engine and must not be
    // kept past close().
    T* c = engine_->find_component<T>();
    if (!c) throw std::runtime_error("no live component");
    return *c;
  }

  // Members are destroyed in reverse order: driver, engine, streams, then the folder. The driver
  // writes to the streams and refers to the engine, and the engine's store lies in the folder, so
  // keep this order.
  app::TempDir dir_;
  std::ostringstream out_, err_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Driver> driver_;
};

// ---------------------------------------------------------------- outcomes and lines

TEST_F(DriverTest, ExitCodesAndMessageForms) {
  EXPECT_EQ(run("load refs\nexpect scene refs\nprint scene\n"), Driver::kPassed);
  EXPECT_EQ(out(), "refs\n");
  EXPECT_EQ(err(), "");

  EXPECT_EQ(run("load refs\n\nexpect tag Hub nothub\nprint scene\n"), Driver::kExpectFailed);
  EXPECT_EQ(err(), "t.pm:3: expected nothub, got hub\n");
  EXPECT_EQ(out(), "") << "the script stops at the first failure";

  // An unknown object is an error in the script, not a failed expectation, and has its own exit
  // code. Here too the `print` after it must not run.
  EXPECT_EQ(run("load refs\nexpect tag Nobody x\nprint scene\n"), Driver::kScriptError);
  EXPECT_THAT(err(), StartsWith("t.pm:2: "));
  EXPECT_THAT(err(), HasSubstr("'Nobody'"));
  EXPECT_EQ(err().back(), '\n');
  // The first newline is also the last character, so the message is exactly one line.
  EXPECT_EQ(err().find('\n'), err().size() - 1) << "one line";
  EXPECT_EQ(out(), "");
}

TEST_F(DriverTest, BlankAndCommentLinesAreSkippedButCounted) {
  EXPECT_EQ(run("\n   \n# comment\n\t# indented comment\r\nload refs\r\n\t\n  expect scene nope\n"),
            Driver::kExpectFailed);
  EXPECT_EQ(err(), "t.pm:7: expected nope, got refs\n");
}

// A blank line of a file whose line ends were converted twice holds carriage
// returns only.
TEST_F(DriverTest, LineOfBlanksAndCarriageReturnsIsBlank) {
  // In a child process, so that a fault here cannot take the other tests down.
  EXPECT_EXIT(
      {
        int code = run("load refs\n\r\r\n \r \r\nexpect scene refs\n");
        std::fprintf(stderr, "%s", err().c_str());
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DriverTest, QuotedTokensHoldBlanksQuotesAndBackslashes) {
  EXPECT_EQ(run(R"(load controls
type Field "a \"b\" \\c"
expect text Field "a \"b\" \\c"
print text Field
expect text Label "say \"hi\" \\ ok"
expect field Counter.changes 1
)"),
            Driver::kPassed)
      << err();
  EXPECT_EQ(out(), "a \"b\" \\c\n");

  EXPECT_EQ(run("load controls\nexpect text Label \"say\n"), Driver::kScriptError);
  EXPECT_THAT(err(), StartsWith("t.pm:2: "));
  EXPECT_THAT(err(), HasSubstr("unterminated"));
}

// ---------------------------------------------------------------- references

TEST_F(DriverTest, ReferencesResolveByNameFieldIndexTypeAndObjectPrefix) {
  // `Solo.to` follows the reference held in a field, while `@Solo` means the object that carries
  // the component, here Hub. `Alpha/Pointers.one` picks the component on a named object. With
  // `expect field` a reference reads as the object's name and a list as names joined by commas.
  EXPECT_EQ(run(R"(load refs
expect tag Hub hub
expect tag Beta beta
expect shown Beta false
expect tag Solo.to alpha
expect tag Solo.many[0] hub
expect tag Solo.many[2] beta
expect tag @Solo hub
expect tag Alpha/Pointers.one beta
expect tag Hub/Pointers.one alpha
expect field Solo.to Alpha
expect field Solo.many Hub,Alpha,Beta
expect field Solo.many[1] Alpha
expect field Alpha/Pointers.one Beta
expect pos Hub 1,2.5,-3
)"),
            Driver::kPassed)
      << err();
}

TEST_F(DriverTest, ScriptErrorsNameTheLineAndTheReason) {
  struct Case {
    const char* line;
    const char* reason_part;
  };
  // Solo.many has three entries, so index 3 is one past the end. The reason depends on the use: as
  // an object it "refers to no object", as a field value it is "out of range". 2147483648 is one
  // more than the largest 32-bit int.
  const Case cases[] = {
      // unknown names
      {"frobnicate", "unknown command 'frobnicate'"},
      {"expect tag Nobody x", "'Nobody'"},
      {"expect tag Dup x", "2 objects are named 'Dup'"},
      {"expect tag Nope.one x", "unknown component type 'Nope'"},
      {"expect tag @Nope x", "unknown component type 'Nope'"},
      {"expect tag @Text x", "no live component 'Text'"},
      {"expect tag Pointers.one x", "2 live components 'Pointers'"},
      {"expect field Pointers.one x", "2 live components 'Pointers'"},
      {"expect tag @Pointers x", "2 live components 'Pointers'"},
      {"expect tag Beta/Pointers.one x", "has no component 'Pointers'"},
      {"expect field Solo.nope x", "no field 'nope'"},
      {"expect tag Solo.nope x", "no field 'nope'"},
      {"expect tag Solo.many[3] x", "refers to no object"},
      {"expect field Solo.many[3] x", "out of range"},
      {"expect field Solo.to[0] x", "out of range"},
      {"expect tag Solo.many[x] x", "bad index"},
      {"call Solo.nope", "no operation 'nope'"},
      {"call Nope.go", "unknown component type 'Nope'"},
      {"press Hub", "not a control"},
      {"type Hub x", "not a text input"},
      {"expect text Hub x", "has no text"},
      {"expect nothing x", "unknown expression 'nothing'"},
      {"load nowhere", "nowhere"},
      // argument counts
      {"boot now", "wrong number of arguments for 'boot'"},
      {"load", "wrong number of arguments for 'load'"},
      {"load refs refs", "wrong number of arguments for 'load'"},
      {"frame 1 0.5 2", "wrong number of arguments for 'frame'"},
      {"wait", "wrong number of arguments for 'wait'"},
      {"wait 1 2", "wrong number of arguments for 'wait'"},
      {"press", "wrong number of arguments for 'press'"},
      {"release Hub Hub", "wrong number of arguments for 'release'"},
      {"click", "wrong number of arguments for 'click'"},
      {"type Hub", "wrong number of arguments for 'type'"},
      {"call", "wrong number of arguments for 'call'"},
      {"print", "print needs"},
      {"expect scene", "expect needs"},
      {"expect-near pos Hub", "expect-near needs"},
      {"store set K text", "store takes"},
      {"store delete", "store takes"},
      {"store get K", "store takes"},
      {"random next", "random takes"},
      {"app", "wrong number of arguments for 'app'"},
      {"expect shown Hub Alpha true", "wrong number of arguments for expression 'shown'"},
      {"expect scene refs refs", "wrong number of arguments for expression 'scene'"},
      // bad values
      {"frame -1", "frame count"},
      {"frame x", "frame count"},
      {"frame 1 0", "frame time"},
      {"frame 1 11", "frame time"},
      {"wait -1", "wait takes"},
      {"wait 36001", "wait takes"},
      {"wait soon", "wait takes"},
      {"store set K int 2147483648", "32-bit"},
      {"random next 3 x", "'x' is not a whole number"},
      {"app sleep", "pause or resume"},
      {"expect-near pos Hub 1,2.5,-3 -1", "tolerance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(std::string("load refs\n") + c.line + "\nprint scene\n"), Driver::kScriptError);
    EXPECT_THAT(err(), StartsWith("t.pm:2: "));
    EXPECT_THAT(err(), HasSubstr(c.reason_part));
    EXPECT_EQ(out(), "");
  }
}

TEST_F(DriverTest, QueuedRandomNumberOutOfRangeFailsAtTheDraw) {
  EXPECT_EQ(run(R"(load controls
random next 4 6 7
call Dice.roll
expect field Dice.last 4
call Dice.roll
expect field Dice.last 6
print scene
call Dice.roll
print scene
)"),
            Driver::kScriptError);
  EXPECT_THAT(err(), StartsWith("t.pm:8: random next: "));
  EXPECT_THAT(err(), HasSubstr("7"));
  EXPECT_THAT(err(), HasSubstr("1 to 6"));
  EXPECT_EQ(out(), "controls\n");
}

// ---------------------------------------------------------------- controls

TEST_F(DriverTest, PressAndReleaseMakeAClickOnlyOnOneShownControl) {
  struct Case {
    const char* script;
    // presses, releases, clicks and click listener calls of Ok, then Other's presses, releases, clicks
    std::array<int, 7> counts;
  };
  // A click needs press and release on the same shown control. When Ok is pressed and the release
  // is aimed at Other, Ok still gets its release but no click, and Other gets nothing. A release
  // with nothing held does nothing, and so does a press on a hidden control.
  const Case cases[] = {
      {"press Ok\nrelease Ok", {1, 1, 1, 1, 0, 0, 0}},
      {"click Ok", {1, 1, 1, 1, 0, 0, 0}},
      {"press Ok\nrelease Other", {1, 1, 0, 0, 0, 0, 0}},
      {"press Other\nrelease Ok", {0, 0, 0, 0, 1, 1, 0}},
      {"press Ok\nrelease Ok\nrelease Ok", {1, 1, 1, 1, 0, 0, 0}},
      {"release Ok", {0, 0, 0, 0, 0, 0, 0}},
      {"press Hidden\nrelease Hidden", {0, 0, 0, 0, 0, 0, 0}},
      {"click Hidden", {0, 0, 0, 0, 0, 0, 0}},
      {"press Hidden\nrelease Ok", {0, 0, 0, 0, 0, 0, 0}},
      {"click Ok\nframe\nclick Other", {1, 1, 1, 1, 1, 1, 1}},
      // One pointer: pressing another control lets the held one go without a click.
      {"press Other\nclick Ok", {1, 1, 1, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A fresh engine for each case puts the counters back to zero and drops the listener of the
    // case before.
    open_test_tree();
    ASSERT_EQ(run("load controls\n"), Driver::kPassed) << err();
    int heard = 0;
    // The button exists only once the scene is loaded, so the listener is added between two
    // scripts. It counts clicks apart from Counter, which checks that code listeners are called as
    // well as the scene's own.
    engine_->find("Ok")->get<Button>()->add_click_listener([&] { ++heard; });
    ASSERT_EQ(run(c.script), Driver::kPassed) << err();
    const Counter& n = component<Counter>();
    EXPECT_EQ((std::array<int, 7>{n.presses, n.releases, n.clicks, heard, n.other_presses, n.other_releases,
                                  n.other_clicks}),
              c.counts);
  }
}

// ---------------------------------------------------------------- the frame clock

TEST_F(DriverTest, FrameAndWaitAdvanceTheFrameClock) {
  ASSERT_EQ(run("load controls\n"), Driver::kPassed) << err();
  struct Case {
    const char* command;
    int frames;
    float dt;  // of each of those frames
  };
  // `wait` turns seconds into frames of 1/60 s: 0.5 gives 30. 0.01 s is only 0.6 of a frame and
  // still runs one, as does 0.0166 s at 0.996; zero runs none.
  const Case cases[] = {
      {"frame", 1, 1 / 60.0f},      {"frame 3", 3, 1 / 60.0f},  {"frame 2 0.5", 2, 0.5f},
      {"frame 0", 0, 0},            {"wait 1", 60, 1 / 60.0f},  {"wait 0.01", 1, 1 / 60.0f},
      {"wait 0", 0, 0},             {"wait 0.5", 30, 1 / 60.0f}, {"frame 1 0.25", 1, 0.25f},
      {"wait 0.0166", 1, 1 / 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The cases share one engine, so the clocks keep growing and only the differences are
    // compared.
    const int frames_before = component<Clock>().frames;
    const double time_before = engine_->time();
    ASSERT_EQ(run(std::string(c.command) + "\n"), Driver::kPassed) << err();
    const Clock& now = component<Clock>();
    EXPECT_EQ(now.frames - frames_before, c.frames);
    // The tolerance absorbs the rounding error of adding up to 60 float steps.
    EXPECT_NEAR(engine_->time() - time_before, c.frames * c.dt, 1e-5);
    // With no frame run, last_dt would still hold the value of an earlier case.
    if (c.frames > 0) {
      EXPECT_FLOAT_EQ(now.last_dt, c.dt);
    }
  }
}

// ---------------------------------------------------------------- the store

TEST_F(DriverTest, StoreChangesAreSavedAndOutliveTheRun) {
  // The last `store set` has no command after it, so the 7 read back below shows that a change is
  // saved even when the script ends right there.
  EXPECT_EQ(run(R"(store set NAME text "two words"
store set N int -5
store set GONE text x
store delete GONE
expect store NAME "two words"
expect store N -5
expect store GONE <absent>
expect store NEVER <absent>
store set N int 7
)"),
            Driver::kPassed)
      << err();
  // Ends the session, so that what follows is read from the file and not from the live engine.
  close();
  {
    // The inner block closes this second store before open_test_tree() opens the same file again.
    auto store = SettingsStore::open(dir_.path() / "store.sqlite3");
    EXPECT_EQ(store->committed("NAME"), StoredValue(std::string("two words")));
    EXPECT_EQ(store->committed("N"), StoredValue(7));
    EXPECT_FALSE(store->committed("GONE"));
  }
  open_test_tree();
  EXPECT_EQ(run("expect store N 7\nexpect store NAME \"two words\"\n"), Driver::kPassed) << err();
}

// ---------------------------------------------------------------- comparisons

TEST_F(DriverTest, ExpectNearComparesEveryNumberWithinTheTolerance) {
  struct Case {
    const char* line;
    int code;
  };
  // Numbers are picked out of the surrounding text and compared in order, so `x1.y2.5z-3e` reads
  // as 1, 2.5 and -3. A different count of numbers is a failed expectation, even with a wide
  // tolerance. 3e400 does not fit a double and is a script error.
  const Case cases[] = {
      {"expect-near pos Hub 1,2.5,-3 0", Driver::kPassed},
      {"expect-near pos Hub 1.05,2.45,-3.05 0.06", Driver::kPassed},
      {"expect-near pos Hub 1.1,2.5,-3 0.05", Driver::kExpectFailed},
      {"expect-near pos Hub 1,2.5,3 0.5", Driver::kExpectFailed},
      {"expect-near pos Hub 1,2.5 1", Driver::kExpectFailed},
      {"expect-near pos Hub 1,2.5,-3,0 1", Driver::kExpectFailed},
      {"expect-near pos Hub none 1", Driver::kExpectFailed},
      {"expect-near pos Hub +1e0,25e-1,-.3e1 0", Driver::kPassed},
      {"expect-near pos Hub x1.y2.5z-3e 0", Driver::kPassed},
      {"expect-near pos Hub 1,2.5,-3e400 1", Driver::kScriptError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(std::string("load refs\n") + c.line + "\n"), c.code) << err();
  }
  run("load refs\nexpect-near pos Hub 1.1,2.5,-3 0.05\n");
  // The message shows both texts whole, not only the number that is off by 0.1.
  EXPECT_EQ(err(), "t.pm:2: expected 1.1,2.5,-3, got 1,2.5,-3\n");
  // A number of any length is read without recursion (std::regex overflowed the stack).
  const std::string long_number(50000, '7');
  // 50000 digits before the point exceed the range of a double, so the script is in error. After
  // the point they only give about -3.78, which is within 1 of -3.
  EXPECT_EQ(run("load refs\nexpect-near pos Hub 1,2.5," + long_number + " 1\n"), Driver::kScriptError);
  EXPECT_EQ(run("load refs\nexpect-near pos Hub 1,2.5,-3." + long_number + " 1\n"), Driver::kPassed) << err();
}

// ---------------------------------------------------------------- the game's scenes

TEST_F(DriverTest, BootResetsProcessWideValuesAndKeepsTheStore) {
  // The stored 50 reaches ikerude.money with the first frame after `boot`, so the 0 read before
  // that frame shows the reset. Without it the second `boot` would still show the 50 of the run
  // before, while MONEY in the store has to survive.
  open_game();
  EXPECT_EQ(run(R"(store set MONEY text 50
boot
expect scene saisyo
expect field ikerude.money 0
frame
expect field ikerude.money 50
boot
expect field ikerude.money 0
expect field ikerude.kou false
expect store MONEY 50
frame
expect field ikerude.money 50
)"),
            Driver::kPassed)
      << err();
}

TEST_F(DriverTest, FirstLaunchAndSceneChangesOverTheGamesScenes) {
  // Nothing is stored yet, so the first frame gives the starting money of 20. The click only asks
  // for a scene change: the scene is still saisyo until the next frame. `load` in a script
  // switches at once, without a frame.
  open_game();
  EXPECT_EQ(run(R"(boot
frame
expect field ikerude.money 20
click TidyButton
expect scene saisyo
frame
expect scene seiri
load saisyo
expect scene saisyo
expect shown TidyButton true
)"),
            Driver::kPassed)
      << err();
}

}  // namespace
