// The two files the game keeps in SQLite open the same way: try_open refuses
// a file that is not theirs with a reason naming the file and leaves it as it
// was; the settings store's open throws that same reason for hosts that
// cannot start without it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/runtime.h"
#include "raw_db.h"
#include "storage/account_store.h"
#include "storage/settings_store.h"

namespace fs = std::filesystem;
using pm::AccountStore;
using pm::SettingsStore;

namespace {
// Binary mode keeps newline translation from hiding a changed byte. A file that cannot be opened
// reads as an empty string.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(StoreOpen, BothStoresRefuseAFileThatIsNotTheirsNamingItAndLeaveItAlone) {
  pm::app::TempDir dir;
  // Each case pairs a way to make the file with the words that each store's reason must contain.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* settings_reason;
    const char* accounts_reason;
  };
  // The first file does not begin with the SQLite header. The second is a valid SQLite database
  // whose one table was made by neither store, so it gets past any check of the format alone.
  const Case cases[] = {
      {"garbage", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(8192, '\x5a'); },
       "is not a settings database", "is not an accounts database"},
      {"another program's database",
       [](const fs::path& f) { pm::test::RawDb(f).exec("CREATE TABLE scores(name TEXT); INSERT INTO scores VALUES('x')"); },
       "is a database of another program", "is a database of another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / (std::string(c.name) + ".db");
    c.make(file);
    // Taken after the file is made and before the first open, so the comparison at the end of the
    // loop covers all three attempts on it.
    const std::string before = read_bytes(file);

    auto settings = SettingsStore::try_open(file);
    ASSERT_FALSE(settings);
    EXPECT_NE(settings.reason().find("settings file " + file.string()), std::string::npos) << settings.reason();
    EXPECT_NE(settings.reason().find(c.settings_reason), std::string::npos) << settings.reason();
    try {
      SettingsStore::open(file);
      // Reached only if open returns. An exception of another type passes the catch below and
      // fails the test as well.
      ADD_FAILURE() << "open succeeded";
    } catch (const pm::StoreError& e) {
      // Compares the characters, not the pointers, since reason() is a string.
      EXPECT_EQ(e.what(), settings.reason());
    }

    auto accounts = AccountStore::try_open(file);
    ASSERT_FALSE(accounts);
    EXPECT_NE(accounts.reason().find("accounts file " + file.string()), std::string::npos) << accounts.reason();
    EXPECT_NE(accounts.reason().find(c.accounts_reason), std::string::npos) << accounts.reason();

    EXPECT_EQ(read_bytes(file), before);
  }

  // Neither name was used by the cases above, so both stores start without a file here. Success
  // means an empty reason and a pointer that is not null.
  auto settings = SettingsStore::try_open(dir.path() / "store.sqlite3");
  auto accounts = AccountStore::try_open(dir.path() / "accounts.sqlite3");
  ASSERT_TRUE(settings) << settings.reason();
  ASSERT_TRUE(accounts) << accounts.reason();
  EXPECT_TRUE(settings.reason().empty());
  EXPECT_NE(*settings, nullptr);
  EXPECT_NE(*accounts, nullptr);
}
