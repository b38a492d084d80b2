/*
 * Drives SettingsStore against real files and checks both what it answers from memory and what
 * reaches the disk. Tests built on the fixture get a fresh temporary folder, and each call to the
 * fixture's open() makes a separate store on the same path, so a second store shows what was saved
 * while the first still holds staged writes. RawDb plays another program: it plants rows, tables,
 * locks and triggers that the store must cope with. Refusals are expected as a StoreError thrown
 * by open, while a failed save returns false and may fill in an error text.
 */
#include "storage/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "raw_db.h"

namespace {

namespace fs = std::filesystem;
using pm::SettingsStore;
using pm::StoreError;
using pm::StoredValue;

// Binary mode keeps every byte as it is on disk, so two reads can be compared for equality; a file
// that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before a
// caller opens the file again. Existing contents are replaced.
void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

using pm::test::RawDb;

// Whether the file holds a row for `key`, as another program sees it.
bool has_row(RawDb& db, const std::string& key) {
  // Selecting the constant 1 instead of the value makes the answer depend on the row alone, so a
  // row whose value is NULL still counts.
  return db.first("SELECT 1 FROM store WHERE key = ?1", key).has_value();
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, which is why the pattern is a mutable string and is
    // read back afterwards as the folder's name.
    std::string pattern = (fs::path(::testing::TempDir()) / "settings_store_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // A folder that does not exist yet: open makes it.
    file_ = dir_ / "profile" / "settings.db";
  }
  void TearDown() override {
    // The error_code overloads do not throw on a filesystem error, so a test that never made the
    // file, or put a directory there, still gets its folder cleaned up.
    std::error_code ec;
    fs::permissions(file_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::unique_ptr<SettingsStore> open() { return SettingsStore::open(file_); }

  fs::path dir_;
  fs::path file_;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopen) {
  // The values sit at the edges of what is stored: both int32 limits, zero, empty text and an
  // empty key. The text with a NUL inside needs its length of 3 spelled out, or the string would
  // end at "a".
  const std::vector<std::pair<std::string, StoredValue>> cases = {
      {"name", std::string("Mochi")},
      {"empty", std::string()},
      {"long", std::string(600, 'x')},
      {"utf8", std::string("\xe3\x82\x82\xe3\x81\xa1")},
      {"nul", std::string("a\0b", 3)},
      {"", std::string("empty key")},
      {"zero", 0},
      {"negative", -1},
      {"min", std::numeric_limits<std::int32_t>::min()},
      {"max", std::numeric_limits<std::int32_t>::max()},
  };
  {
    // The inner scope destroys this store before the file is opened again, so the values checked
    // below can only come from disk.
    auto store = open();
    for (const auto& [key, value] : cases) {
      if (const auto* text = std::get_if<std::string>(&value))
        store->set_text(key, *text);
      else
        store->set_int(key, std::get<std::int32_t>(value));
    }
    std::string error;
    ASSERT_TRUE(store->save(&error)) << error;
    EXPECT_FALSE(store->has_unsaved());
  }
  auto store = open();
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE("key '" + key + "'");
    EXPECT_EQ(store->committed(key), value);
    // Neither fallback equals a value in the table, so a lost entry cannot pass by returning its
    // fallback.
    if (const auto* text = std::get_if<std::string>(&value))
      EXPECT_EQ(store->get_text(key, "fallback"), *text);
    else
      EXPECT_EQ(store->get_int(key, 12345), std::get<std::int32_t>(value));
  }
}

TEST_F(SettingsStoreTest, StagedWritesStayInMemoryUntilSave) {
  auto store = open();
  store->set_int("coins", 40);
  EXPECT_TRUE(store->has_unsaved());
  EXPECT_EQ(store->get_int("coins", 0), 40);
  EXPECT_EQ(store->committed("coins"), std::nullopt);
  // The second store is opened while the first is still alive with 40 staged; it must see the
  // file, hence the fallback -1.
  EXPECT_EQ(open()->get_int("coins", -1), -1);

  ASSERT_TRUE(store->save());
  EXPECT_EQ(store->committed("coins"), StoredValue{40});
  EXPECT_EQ(open()->get_int("coins", -1), 40);

  // Dropping a store with staged writes loses only those writes.
  store->set_int("coins", 99);
  // Destroying the store must not save on its own: 99 was only staged, so the file still answers
  // 40.
  store.reset();
  EXPECT_EQ(open()->get_int("coins", -1), 40);
}

TEST_F(SettingsStoreTest, ReadingAsTheOtherTypeGivesTheFallback) {
  auto store = open();
  store->set_text("title", "42");
  store->set_int("count", 7);
  // Run once on staged values and once on a reopened file, because the type check has to hold for
  // both sources.
  auto check = [](const SettingsStore& s) {
    EXPECT_EQ(s.get_int("title", -3), -3);
    EXPECT_EQ(s.get_text("count", "fb"), "fb");
    EXPECT_EQ(s.get_int("absent", 5), 5);
    EXPECT_EQ(s.get_text("absent", "fb"), "fb");
  };
  check(*store);
  ASSERT_TRUE(store->save());
  check(*open());

  // A write of the other type replaces the value, it does not sit beside it.
  store->set_int("title", 1);
  ASSERT_TRUE(store->save());
  auto reopened = open();
  EXPECT_EQ(reopened->get_int("title", 0), 1);
  EXPECT_EQ(reopened->get_text("title", "fb"), "fb");
}

TEST_F(SettingsStoreTest, RemovalIsStagedLikeAnyWrite) {
  auto store = open();
  store->set_text("a", "one");
  store->set_int("b", 2);
  ASSERT_TRUE(store->save());

  store->remove("a");
  // Removing a key that was never stored must be harmless: the save below still has to succeed
  // with this removal staged.
  store->remove("never-set");
  store->remove("b");
  store->set_int("b", 3);  // the later write wins
  EXPECT_EQ(store->get_text("a", "gone"), "gone");
  // committed() ignores what is staged, so it still gives the saved "one" while get_text already
  // treats the key as gone.
  EXPECT_EQ(store->committed("a"), StoredValue{std::string("one")});
  EXPECT_EQ(open()->get_text("a", "gone"), "one");

  ASSERT_TRUE(store->save());
  EXPECT_EQ(store->committed("a"), std::nullopt);
  auto reopened = open();
  EXPECT_EQ(reopened->get_text("a", "gone"), "gone");
  EXPECT_EQ(reopened->committed("a"), std::nullopt);
  EXPECT_EQ(reopened->get_int("b", 0), 3);
}

// Rows another program wrote with types this store does not keep.
TEST_F(SettingsStoreTest, ForeignValueTypesReadAsAbsent) {
  // Opening creates the file and its table, which the raw INSERT needs; the store is dropped at
  // once so that the raw connection works alone.
  open().reset();
  {
    RawDb raw(file_);
    raw.exec(
        "INSERT INTO store VALUES ('real', 1.5), ('blob', x'00ff'), ('null', NULL),"
        " ('big', 2147483648), ('small', -2147483649), ('huge', 9223372036854775807),"
        " ('edge', -2147483648), ('text', 'ok')");
  }
  auto store = open();
  // The integers here lie just outside int32 or far beyond it: 2147483648 is the maximum plus one
  // and -2147483649 the minimum minus one. They must read as absent, not wrap round to some other
  // number.
  for (const char* key : {"real", "blob", "null", "big", "small", "huge"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(store->committed(key), std::nullopt);
    EXPECT_EQ(store->get_int(key, 11), 11);
    EXPECT_EQ(store->get_text(key, "fb"), "fb");
  }
  EXPECT_EQ(store->get_int("edge", 0), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store->get_text("text", ""), "ok");

  // Such a row can still be overwritten.
  store->set_int("real", 2);
  ASSERT_TRUE(store->save());
  EXPECT_EQ(open()->get_int("real", 0), 2);
}

// One kind of file that open must refuse: make builds it at the given path, and reason is a piece
// of text the error message has to contain.
struct RefusedFile {
  const char* name;
  void (*make)(const fs::path&);
  const char* reason;
};

TEST_F(SettingsStoreTest, FilesThatAreNotStoresAreRefusedAndLeftAlone) {
  const RefusedFile cases[] = {
      {"garbage", [](const fs::path& f) { write_bytes(f, std::string(8192, '\x5a') + "tail"); }, "not a settings database"},
      {"short garbage", [](const fs::path& f) { write_bytes(f, "hello"); }, "not a settings database"},
      // SQLite would take it for a new database; its contents are what is lost.
      {"an empty file", [](const fs::path& f) { write_bytes(f, ""); }, "is empty (0 bytes)"},
      {"header of another format",
       [](const fs::path& f) { write_bytes(f, "\x89PNG\r\n\x1a\n" + std::string(600, '\x01')); },
       "not a settings database"},
      {"another program's database",
       [](const fs::path& f) { RawDb(f).exec("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', 1)"); },
       "another program"},
      // Its columns are checked before the file is switched to WAL, which
      // would rewrite the header.
      {"a store table of other columns",
       [](const fs::path& f) { RawDb(f).exec("CREATE TABLE store(a, b); INSERT INTO store VALUES('x', 1)"); },
       "no such column: key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a file of its own name directly in the temporary folder, so nothing left by
    // one case affects the next.
    const fs::path file = dir_ / (std::string(c.name) + ".db");
    c.make(file);
    const std::string before = read_bytes(file);
    try {
      SettingsStore::open(file);
      ADD_FAILURE() << "open succeeded";
    } catch (const StoreError& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    // Comparing whole contents catches even a header rewrite by an open that goes on to fail.
    EXPECT_EQ(read_bytes(file), before);
  }
}

// A table made without a unique key: every save still replaces the key's
// rows, and a file that already holds a key twice reads its newest row.
// The first run makes the store whole before it takes the file's name: a run
// cut short leaves only the half-made file beside it, which the next replaces.
TEST_F(SettingsStoreTest, AFirstRunNeverLeavesAnEmptyStore) {
  fs::create_directories(file_.parent_path());
  // Appending with += keeps the suffix in the same file name, settings.db.new; the / operator
  // would have made a file below it.
  fs::path half = file_;
  half += ".new";
  write_bytes(half, "");
  {
    auto store = open();
    store->set_text("MONEY", "20");
    ASSERT_TRUE(store->save());
  }
  EXPECT_FALSE(fs::exists(half));
  EXPECT_GT(fs::file_size(file_), 0u);
  EXPECT_EQ(open()->get_text("MONEY", ""), "20");
}

// On a disk of its own that is full (a tmpfs in a mount namespace of a child
// process), opening says so, whether the store is new or was made before.
TEST_F(SettingsStoreTest, AFullDiskIsCalledThat) {
  const fs::path disk = dir_ / "disk";
  fs::create_directories(disk);
  // Both ids are read before unshare, because inside a new user namespace that has no mapping yet
  // the process no longer sees its real ids.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  // The namespace and the mount belong to the child alone and vanish with it, so the test process
  // keeps its own view of the filesystem.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto write_file = [](const char* path, const std::string& text) { std::ofstream(path) << text; };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
    // Linux lets an unprivileged process write gid_map only after setgroups is denied, so this
    // line must come before the gid mapping.
    write_file("/proc/self/setgroups", "deny");
    write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    if (::mount("none", disk.c_str(), "tmpfs", 0, "size=256k") != 0) ::_exit(77);
    { auto made_before = SettingsStore::open(disk / "old.sqlite3"); }
    {
      std::ofstream fill(disk / "fill", std::ios::binary);
      const std::string block(4096, 'x');
      // The loop ends when a write fails, which is how the disk gets full; 256k holds at most 64
      // blocks of 4096 bytes.
      while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    // The child reports through its exit status. Each name adds at most one failure, so the count
    // stays at 2 or less and cannot be mistaken for 77, the code for a setup that is not possible
    // here.
    int failures = 0;
    for (const char* name : {"new.sqlite3", "old.sqlite3"}) {
      try {
        auto store = SettingsStore::open(disk / name);
        // A text of 100000 bytes needs new space even if opening managed without any. A refused
        // save passes, and so does a StoreError that names the full disk.
        store->set_text("MONEY", std::string(100000, '1'));
        if (store->save()) ++failures;  // nothing refused: the disk was not full after all
      } catch (const StoreError& e) {
        if (std::string(e.what()).find("the disk is full") == std::string::npos) {
          std::fprintf(stderr, "%s: %s\n", name, e.what());
          ++failures;
        }
      }
    }
    ::_exit(failures);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a disk of its own";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SettingsStoreTest, ATableWithoutAUniqueKeyKeepsEverySave) {
  fs::create_directories(file_.parent_path());
  RawDb(file_).exec("CREATE TABLE store(key, value); INSERT INTO store VALUES('MONEY', '20'), ('MONEY', '23')");
  {
    auto store = open();
    // With the key stored twice, the row inserted later wins, so "23" is read and not "20".
    EXPECT_EQ(store->get_text("MONEY", ""), "23");
    store->set_text("MONEY", "30");
    ASSERT_TRUE(store->save());
  }
  {
    auto store = open();
    EXPECT_EQ(store->get_text("MONEY", ""), "30");
    store->set_text("MONEY", "31");
    ASSERT_TRUE(store->save());
  }
  RawDb raw(file_);
  // Two rows went in and two saves followed; a count of 1 shows that a save clears out the old
  // duplicates instead of adding to them.
  EXPECT_EQ(raw.first("SELECT count(*) FROM store WHERE key = 'MONEY'"), "1");
  EXPECT_EQ(open()->get_text("MONEY", ""), "31");
}

TEST_F(SettingsStoreTest, FileLockedByAnotherProgramIsRefused) {
  fs::create_directories(file_.parent_path());
  RawDb locker(file_);
  // In this mode SQLite keeps its lock after a transaction ends. The CREATE TABLE below is the
  // write that takes it, and it is held for as long as locker lives.
  locker.exec("PRAGMA locking_mode=EXCLUSIVE");
  locker.exec("CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, value)");
  try {
    open();
    ADD_FAILURE() << "open succeeded";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
  }
}

// Root ignores permission bits, so this one runs only as an ordinary user; the
// case below fails for root too.
TEST_F(SettingsStoreTest, UnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  // Only the file's existence matters here; the value is staged in a temporary store and never
  // saved.
  open()->set_int("x", 1);
  fs::permissions(file_, fs::perms::none);
  try {
    open();
    ADD_FAILURE() << "open succeeded";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
  }
}

TEST_F(SettingsStoreTest, DirectoryInPlaceOfTheFileIsRefused) {
  fs::create_directories(file_);
  try {
    open();
    ADD_FAILURE() << "open succeeded";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_directory(file_));
}

// Ways another program can make a save fail part-way.
struct Blocker {
  const char* name;
  const char* block;
  const char* unblock;
};

TEST_F(SettingsStoreTest, FailedSaveKeepsStagedWritesAndChangesNothing) {
  const Blocker cases[] = {
      {"write lock held", "BEGIN EXCLUSIVE", "COMMIT"},
      // Fires on the last row written, after the others are in the transaction.
      {"write rejected mid-transaction",
       "CREATE TRIGGER reject BEFORE INSERT ON store WHEN NEW.key = 'keep' BEGIN SELECT RAISE(ABORT, 'no'); END",
       "DROP TRIGGER reject"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the whole folder clears the rows, the trigger and any side files of the previous
    // case, so each case starts from a new store.
    fs::remove_all(file_.parent_path());
    auto store = open();
    store->set_int("gone", 1);
    store->set_text("keep", "old");
    ASSERT_TRUE(store->save());

    RawDb other(file_);
    other.exec(c.block);
    EXPECT_TRUE(store->save()) << "nothing staged: the file is not touched";

    store->set_text("keep", "new");
    store->remove("gone");
    store->set_int("fresh", 3);
    std::string error;
    EXPECT_FALSE(store->save(&error));
    EXPECT_NE(error.find(file_.string()), std::string::npos) << error;
    EXPECT_TRUE(store->has_unsaved());
    EXPECT_EQ(store->get_text("keep", ""), "new");
    // The staged removal must stay visible after the failure too, while committed() below still
    // gives the values of the last good save.
    EXPECT_EQ(store->get_int("gone", -1), -1);
    EXPECT_EQ(store->committed("keep"), StoredValue{std::string("old")});
    EXPECT_EQ(store->committed("gone"), StoredValue{1});

    other.exec(c.unblock);
    EXPECT_TRUE(has_row(other, "gone")) << "the failed save was rolled back";
    EXPECT_FALSE(has_row(other, "fresh"));

    // Nothing is set again before this save, so it succeeds with the right contents only if the
    // failed one kept all three staged changes.
    ASSERT_TRUE(store->save(&error)) << error;
    EXPECT_FALSE(store->has_unsaved());
    auto reopened = open();
    EXPECT_EQ(reopened->get_text("keep", ""), "new");
    EXPECT_EQ(reopened->get_int("fresh", 0), 3);
    EXPECT_EQ(reopened->committed("gone"), std::nullopt);
  }
}

}  // namespace
