/*
 * Checks the catalogue that turns the game's Japanese texts into English, from parsing to coverage
 * of the real resources. The first tests feed small PO sources to the parser and compare what
 * translate returns, or the error that a bad source gives. The last one loads the shipped English
 * catalogue, loads every scene in an engine of its own and looks up the texts found there and in
 * the machine data. They rest on one rule: translate gives back its input when it has no entry, so
 * an unchanged text marks a gap.
 */
#include "engine/text_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "data/catalogue.h"
#include "storage/settings_store.h"
#include "ui/ui.h"

namespace {

using pm::TextCatalogue;

// A failed parse is reported with the parser's error and yields an empty catalogue. The caller's
// checks then go on and fail plainly instead of reading a result that is not there.
TextCatalogue parsed(const std::string& po) {
  std::string error;
  auto c = TextCatalogue::parse(po, "en.po", error);
  EXPECT_TRUE(c) << error;
  return c ? *c : TextCatalogue();
}

TEST(TextCatalogue, ReadsEntriesAcrossLinesAndRefusesWhatIsNotAPoFile) {
  const TextCatalogue c = parsed(
      "# header\nmsgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n\n"
      "msgid \"あそぶ\"\nmsgstr \"Play\"\n\n"
      "msgid \"長い\"\n\"文\"\nmsgstr \"\"\n\"A long \"\n\"\\\"line\\\"\"\n\n"
      "msgid \"未訳\"\nmsgstr \"\"\n");
  // Four msgids go in and two count: neither the header, whose msgid is empty, nor the one with an
  // empty msgstr is an entry.
  EXPECT_EQ(c.size(), 2u);
  EXPECT_EQ(c.translate("あそぶ"), "Play");
  EXPECT_EQ(c.translate("長い文"), "A long \"line\"");
  EXPECT_EQ(c.translate("未訳"), "未訳") << "an empty msgstr keeps the Japanese";

  struct Case {
    std::string po, error;
  };
  for (const Case& bad : {
           Case{"msgid \"a\"\n", "en.po:1: this msgid has no msgstr"},
           Case{"msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n", "en.po:1: this msgid has no msgstr"},
           Case{"msgstr \"a\"\n", "en.po:1: msgstr without a msgid before it"},
           Case{"msgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n", "en.po:3: this msgid is given twice"},
           Case{"msgid a\nmsgstr \"b\"\n", "en.po:1: msgid is not one quoted string"},
           Case{"msgid \"a\\q\"\nmsgstr \"b\"\n", "en.po:1: msgid is not one quoted string"},
           Case{"\"loose\"\n", "en.po:1: a string that belongs to no msgid or msgstr"},
           Case{"msgid_plural \"a\"\n", "en.po:1: not a msgid, a msgstr, a string or a comment"},
       }) {
    std::string error;
    EXPECT_FALSE(TextCatalogue::parse(bad.po, "en.po", error)) << bad.po;
    // Only the start is compared, so the parser may add detail after it.
    EXPECT_TRUE(error.starts_with(bad.error)) << bad.po << " -> " << error;
  }
}

TEST(TextCatalogue, NumbersInATextAreTheArgumentsOfItsMessage) {
  // A placeholder takes the number standing in its place, and the msgstr may use the numbers in
  // another order: 3/6 gives {0} = 3 and {1} = 6, hence "6 to collect, 3 done".
  const TextCatalogue c = parsed(
      "msgid \"コイン:{0}\"\nmsgstr \"Coins: {0}\"\n"
      "msgid \"コレクト率 {0}/{1}\"\nmsgstr \"{1} to collect, {0} done\"\n"
      "msgid \"ステージ1\"\nmsgstr \"Stage one\"\n"
      "msgid \"あと {0} 秒\"\nmsgstr \"{0} s, {1} {x} {\"\n");
  struct Case {
    std::string shown, want;
  };
  for (const Case& k : {
           Case{"コイン:19", "Coins: 19"},
           Case{"コイン:0", "Coins: 0"},
           Case{"コレクト率 3/6", "6 to collect, 3 done"},
           Case{"ステージ1", "Stage one"},      // its own entry before any pattern
           Case{"ステージ2", "ステージ2"},      // neither: as it is
           Case{"あと 5 秒", "5 s, {1} {x} {"},  // what names no argument stays as written
           Case{"コイン:", "コイン:"},
       })
    EXPECT_EQ(c.translate(k.shown), k.want) << k.shown;
}

// Every text the authored scenes and the machines file show has its English entry, so a text added
// to a scene without one is caught here rather than seen in Japanese.
TEST(TextCatalogue, TheEnglishCatalogueCoversTheScenesTexts) {
  const std::filesystem::path resources = PURUMOCHI_RESOURCE_DIR;
  const auto en = pm::app::load_texts(resources, "en");
  ASSERT_TRUE(en);
  // Works on UTF-8 bytes: three-byte characters from U+3000 to U+9FFF, such as あ (E3 81 82), or
  // the full-width forms U+FF00 to U+FF3F. Scene texts without any of these need no entry.
  const std::regex japanese("[\\xE3-\\xE9][\\x80-\\xBF]{2}|\\xEF\\xBC[\\x80-\\xBF]");
  // A set, so a text repeated within a scene is listed once and the list comes out sorted.
  std::set<std::string> missing;
  for (const auto& entry : std::filesystem::directory_iterator(resources / "scenes")) {
    if (entry.path().extension() != ".scene") continue;
    // Declared before the engine and so destroyed after it: the engine owns the store whose file
    // lies in this directory.
    pm::app::TempDir dir;
    pm::EngineSetup setup;
    setup.resources = resources;
    setup.store = pm::SettingsStore::open(dir.path() / "store.sqlite3");
    pm::app::add_backends(setup);
    pm::Engine engine(pm::app::game_registry(), std::move(setup));
    // An empty string means the scene loaded. Anything else ends the test, since its texts could
    // not be checked.
    ASSERT_EQ(engine.load_scene_now(entry.path().stem().string()), "") << entry.path();
    for (pm::GameObject* o : engine.objects()) {
      std::vector<std::string> texts;
      if (const auto* t = o->get<pm::Text>()) texts.push_back(t->text);
      if (const auto* in = o->get<pm::TextInput>()) texts.push_back(in->placeholder);
      for (const std::string& text : texts)
        if (std::regex_search(text, japanese) && en->translate(text) == text)
          missing.insert(entry.path().stem().string() + ": " + text);
    }
  }
  // What the machines file gives the lobby, the book and the panel to show.
  for (const pm::data::Machine& m : pm::data::machines()) {
    // No test for Japanese here, so a text whose English is identical to it would be listed too.
    for (const std::string* text : {&m.title, &m.book_title, &m.cost_text, &m.market_label})
      if (en->translate(*text) == *text) missing.insert("machines.data: " + *text);
    for (const pm::data::Prize& p : m.prizes)
      for (const std::string* text : {&p.name, &p.market_text})
        if (en->translate(*text) == *text) missing.insert("machines.data: " + *text);
  }
  // Gathered into one message, so a single run shows every gap.
  std::string list;
  for (const std::string& m : missing) list += "  " + m + "\n";
  EXPECT_TRUE(missing.empty()) << "texts without an English entry in po/en.po:\n" << list;
}

}  // namespace
