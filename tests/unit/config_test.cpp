/*
 * Checks how settings are put together: built-in defaults first, then the keys a file overrides.
 * Parsing takes a base configuration and returns a new one, so a failure leaves the base as it
 * was. Loading adds the file checks in front of that. Problems in a file surface as ConfigError
 * with a text that starts with the file's name, while asking for or setting an unknown key in code
 * throws std::out_of_range.
 */
#include "engine/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>

namespace {

using pm::Config;
using pm::ConfigError;

// Gives the error text of a parse, or "(accepted)" when nothing was thrown, so a text that wrongly
// passes shows up as a plain mismatch.
std::string message_of(std::string_view text) {
  try {
    Config::parse(text, "my.conf", Config::defaults());
  } catch (const ConfigError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(ConfigDefaults, DocumentedValues) {
  const Config c = Config::defaults();
  EXPECT_EQ(c.get("date_url"), "http://127.0.0.1:8642/test.php");
  EXPECT_EQ(c.get("store_id"), "com.Company.pelno");
  EXPECT_EQ(c.get("ad_fill_rate"), "1");
  EXPECT_THROW(c.get("no_such_key"), std::out_of_range);
}

TEST(ConfigDefaults, KeysInFileOrderWithTheirComments) {
  const auto& keys = Config::keys();
  // Stops here if there are too few keys, because the lines below index the list directly.
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[0].name, "date_url");
  EXPECT_EQ(keys[1].name, "store_id");
  // The file's opening block is separated by a blank line, so it describes no key.
  EXPECT_EQ(keys[0].description,
            "URL of the date endpoint that judges the daily bonus. Its path is /test.php;\n"
            "`purumochi date-server` serves it on this address.");
  EXPECT_EQ(keys[1].description, "The app's identifier on the store; the store-page link is built from it.");
  for (const auto& k : keys) {
    EXPECT_EQ(Config::defaults().get(k.name), k.default_value);
    if (k.name == "ad_banner_unit") {
      EXPECT_EQ(k.description, "");  // a key line, not a comment, is above it
    }
  }
}

TEST(ConfigParse, OverrideChangesOneKeyAndKeepsTheRest) {
  const Config c = Config::parse("# mine\n\n  store_id   =  com.example.other  \n", "my.conf", Config::defaults());
  EXPECT_EQ(c.get("store_id"), "com.example.other");
  for (const auto& k : Config::keys()) {
    if (k.name != "store_id") {
      EXPECT_EQ(c.get(k.name), k.default_value) << k.name;
    }
  }
}

TEST(ConfigParse, ValuesQuotedAndPlain) {
  struct Case {
    std::string line;
    std::string value;
  };
  // Quotes count only when the value begins with one, so mid"quote stays as written. Spaces
  // survive inside quotes alone, and a # after a value belongs to it. The carriage return and the
  // byte order mark cover files saved by other editors.
  const Case cases[] = {
      {R"(store_id = "  two  words ")", "  two  words "},
      {R"(store_id = "say \"hi\"")", "say \"hi\""},
      {R"(store_id = "C:\\dir\\")", "C:\\dir\\"},
      {R"(store_id = "")", ""},
      {"store_id =", ""},
      {"store_id = a=b # not a comment", "a=b # not a comment"},
      {"store_id = mid\"quote", "mid\"quote"},
      {"store_id = x\r", "x"},
      {"\xEF\xBB\xBFstore_id = bom", "bom"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Config::parse(c.line, "my.conf", Config::defaults()).get("store_id"), c.value) << c.line;
}

TEST(ConfigParse, MalformedFilesNameTheLineAndKey) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"store_id = a\njust words\n", "my.conf:2: expected 'key = value', found no '=' in 'just words'"},
      {"\n\n = value", "my.conf:3: no key before '=' in '= value'"},
      {"# c\nstore_id = \"open", "my.conf:2: unterminated quote in the value of 'store_id'"},
      {"store_id = \"ends in escape\\\"", "my.conf:1: unterminated quote in the value of 'store_id'"},
      {"store_id = \"a\" b", "my.conf:1: text after the closing quote of the value of 'store_id'"},
      {"store_id = \"a\\nb\"", "my.conf:1: unknown escape (only \\\" and \\\\) in the value of 'store_id'"},
      {"date_url = x\nstor_id = y", "my.conf:2: unknown key 'stor_id'"},
      {"Store_ID = y", "my.conf:1: unknown key 'Store_ID'"},
      {"store_id = a\n\nstore_id = b", "my.conf:3: duplicate key (first set on line 1) 'store_id'"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.text), c.message) << c.text;
}

TEST(ConfigParse, FailedParseLeavesTheBaseUntouched) {
  Config base = Config::defaults();
  base.set("store_id", "kept");
  // The first line is valid and would change store_id; the error on the second must discard that
  // change as well.
  EXPECT_THROW(Config::parse("store_id = new\nbad line", "my.conf", base), ConfigError);
  EXPECT_EQ(base.get("store_id"), "kept");
  EXPECT_THROW(base.set("no_such_key", "x"), std::out_of_range);
}

class ConfigLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("purumochi_config_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is on disk when the
    // path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  std::filesystem::path dir_;
};

TEST_F(ConfigLoad, FileOverridesDefaults) {
  const Config c = Config::load(write("config", "ad_fill_rate = 0.25\n"), true);
  EXPECT_EQ(c.get("ad_fill_rate"), "0.25");
  EXPECT_EQ(c.get("date_url"), "http://127.0.0.1:8642/test.php");
}

TEST_F(ConfigLoad, MissingFileIsFineUnlessRequired) {
  const auto missing = dir_ / "absent";
  EXPECT_EQ(Config::load(missing, false).get("store_id"), "com.Company.pelno");
  try {
    Config::load(missing, true);
    FAIL() << "a required missing file was accepted";
  } catch (const ConfigError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
}

TEST_F(ConfigLoad, UnreadableOrMalformedFileNamesIt) {
  const auto bad = write("broken", "store_id = ok\nnonsense\n");
  // The directory stands for a path that exists but cannot be read as a file. `required` excuses
  // only a missing file, so both entries must fail with either value.
  for (const auto& file : {dir_, bad}) {
    for (bool required : {false, true}) {
      try {
        Config::load(file, required);
        ADD_FAILURE() << file << " was accepted";
      } catch (const ConfigError& e) {
        // rfind with position 0 tests only the start of the text, so the message has to begin with
        // the path and a colon.
        EXPECT_EQ(std::string(e.what()).rfind(file.string() + ":", 0), 0u) << e.what();
      }
    }
  }
}

// A device never ends and a pipe without a writer blocks for ever: both are
// refused before anything is read, and so is a file beyond the size cap.
TEST_F(ConfigLoad, EndlessAndOversizedFilesAreRefusedWithoutReading) {
  const auto fifo = dir_ / "fifo";
  // Nobody opens this pipe for writing, so a loader that tried to read it would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // One long comment line of 2 MiB: its content would parse, so only the size can be the reason
  // for refusing it.
  const auto big = write("big", "# " + std::string(2 * 1024 * 1024, 'x') + "\n");
  const struct {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {{"/dev/zero", "not a regular file"}, {fifo, "not a regular file"}, {big, "larger than"}};
  for (const auto& c : cases) {
    try {
      Config::load(c.file, true);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const ConfigError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.file.string() + ":", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
