/*
 * Tests the local account backend through its public calls, on a real SQLite file in a temporary
 * directory. The fixture supplies the clock and collects the log, so time moves only when a test
 * changes now_. By default a request completes in the next poll, which lets ask() turn a request
 * and its completion into one call that returns the error text. Calling open() again stands for
 * the next run of the program: a new backend on the same file. RawDb reaches the file directly, to
 * prepare a state or to see what was stored.
 */
#include "backends/accounts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fake_programs.h"
#include "raw_db.h"

// Each real password hash costs tens of milliseconds, so the tests below
// make few of them: invalid input and lock refusals never reach the hash.
namespace {

namespace fs = std::filesystem;
using pm::AccountDone;
using pm::AccountError;
using pm::DateTime;
using pm::TimeSpan;

// The texts are compared whole. A wrong password and an unknown name share kWrong, so the answer
// does not tell which of the two it was.
const std::string kWrong = "ユーザー名またはパスワードが違います";
const std::string kLocked = "ログインの失敗が続いたため、しばらくログインできません。15分後にもう一度お試しください";
const std::string kUnusable = "アカウントのデータを開けません";
const std::string kTaken = "このユーザー名はすでに使われています";
// The limit is 64 bytes of UTF-8. A full-width character takes three, so 21 of them make 63 bytes
// and fit, while 22 make 66.
const std::string kLongName = "ユーザー名が長すぎます（半角64文字、全角21文字まで）";
const std::string kBadCharacters = "ユーザー名に使えない文字が含まれています";

constexpr TimeSpan minutes(std::int64_t n) { return {n * TimeSpan::kMinute}; }

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

using pm::test::RawDb;

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }

  void open(bool complete_on_next_poll = true) {
    // The old backend must be gone before the new one opens the same file; assigning over it would
    // have both alive for a moment.
    accounts_.reset();
    pm::LocalAccountsSetup setup;
    setup.file = file_;
    setup.app_key = "APP-KEY-3141";
    setup.client_key = "CLIENT-KEY-2718";
    // The lambda reads now_ at each call, so a test can move the time without opening the backend
    // again.
    setup.clock = [this] { return now_; };
    setup.complete_on_next_poll = complete_on_next_poll;
    setup.log = [this](const std::string& line) { log_.push_back(line); };
    accounts_ = pm::make_local_accounts(std::move(setup));
  }

  // Makes a request and polls once: it must complete then, once, and not before.
  // The error text, or "" on success.
  std::string ask(const std::function<void(AccountDone)>& request) {
    int calls = 0;
    std::string message;
    request([&](const std::optional<AccountError>& error) {
      ++calls;
      message = error ? error->message : "";
    });
    EXPECT_EQ(calls, 0) << "completed before the next poll";
    accounts_->poll();
    // Also guards the result: a completion that did not run would leave the message empty, which
    // reads as success.
    EXPECT_EQ(calls, 1);
    return message;
  }
  std::string sign_up(const std::string& name, const std::string& password) {
    return ask([&](AccountDone done) { accounts_->sign_up({name, password}, std::move(done)); });
  }
  std::string log_in(const std::string& name, const std::string& password) {
    return ask([&](AccountDone done) { accounts_->log_in(name, password, std::move(done)); });
  }
  std::string log_out() {
    return ask([&](AccountDone done) { accounts_->log_out(std::move(done)); });
  }
  std::string current_name() const {
    auto user = accounts_->current_user();
    return user ? user->name : "(none)";
  }

  pm_test::TempDir dir_{"accounts"};
  // The fixture does not make the "data" directory, so the backend has to create it on first use.
  fs::path file_ = dir_.path() / "data" / "accounts.sqlite3";
  DateTime now_ = *DateTime::from_civil({2026, 3, 1, 9, 0, 0, 0});
  std::vector<std::string> log_;
  // Declared last and so destroyed first, while the clock, the log and the directory it uses still
  // exist.
  std::unique_ptr<pm::AccountBackend> accounts_;
};

TEST_F(AccountsTest, SignUpLogInLogOutAndTheSessionAcrossRuns) {
  EXPECT_EQ(sign_up("mochi", "kinako-2026"), "");
  EXPECT_EQ(current_name(), "(none)") << "a sign-up does not log in";

  int calls = 0;
  // Called directly and not through log_in(), because the completion itself has to look at the
  // current user.
  accounts_->log_in("mochi", "kinako-2026", [&](const std::optional<AccountError>& error) {
    ++calls;
    EXPECT_FALSE(error);
    EXPECT_EQ(current_name(), "mochi") << "the completion already sees the new user";
  });
  EXPECT_EQ(current_name(), "(none)") << "changes only when the completion is delivered";
  accounts_->poll();
  EXPECT_EQ(calls, 1);
  // value_or keeps a failed log-in from dereferencing an empty optional; the empty id then fails
  // the next check.
  const std::string id = accounts_->current_user().value_or(pm::AccountUser{}).id;
  EXPECT_FALSE(id.empty());

  open();  // the next run
  ASSERT_TRUE(accounts_->current_user());
  EXPECT_EQ(accounts_->current_user()->name, "mochi");
  EXPECT_EQ(accounts_->current_user()->id, id);

  accounts_->log_out([&](const std::optional<AccountError>& error) { EXPECT_FALSE(error); });
  EXPECT_EQ(current_name(), "mochi");
  accounts_->poll();
  EXPECT_EQ(current_name(), "(none)");
  EXPECT_EQ(log_out(), "ログインしていません");

  // The log-out must have reached the file as well, or the old session would come back here.
  open();
  EXPECT_EQ(current_name(), "(none)");
  // The streamed part runs only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(AccountsTest, RefusesBadInputWithItsOwnText) {
  struct Case {
    const char* what;
    bool sign_up;
    std::string name, password, error;
  };
  // Some literals are split after a hex escape because "c" is a hex digit too: "\x7fchi" would be
  // read as one longer escape. With both fields empty, the name is the one reported.
  const std::vector<Case> cases = {
      {"sign-up, no name", true, "", "pw", "ユーザー名を入力してください"},
      {"sign-up, no password", true, "mochi", "", "パスワードを入力してください"},
      {"sign-up, neither", true, "", "", "ユーザー名を入力してください"},
      {"65-byte name", true, std::string(65, 'a'), "pw", kLongName},
      {"22 kana are 66 bytes", true, repeat("も", 22), "pw", kLongName},
      {"30 kanji are 90 bytes", true, repeat("餅", 30), "pw", kLongName},
      {"newline in name", true, "mo\nchi", "pw", kBadCharacters},
      {"tab in name", true, "mo\tchi", "pw", kBadCharacters},
      {"DEL in name", true, "mo\x7f" "chi", "pw", kBadCharacters},
      {"C1 control in name", true, "mo\xc2\x85" "chi", "pw", kBadCharacters},
      {"NUL in name", true, std::string("mo\0chi", 6), "pw", kBadCharacters},
      {"malformed UTF-8 name", true, "mo\xff" "chi", "pw", kBadCharacters},
      {"right-to-left override", true, "evil\u202Egnp.exe", "pw", kBadCharacters},
      {"left-to-right embedding", true, "a\u202Ab", "pw", kBadCharacters},
      {"right-to-left mark", true, "a\u200Fb", "pw", kBadCharacters},
      {"first-strong isolate", true, "a\u2068b", "pw", kBadCharacters},
      {"Arabic letter mark", true, "a\u061Cb", "pw", kBadCharacters},
      {"line separator", true, "a\u2028b", "pw", kBadCharacters},
      {"1025-byte password", true, "mochi", std::string(1025, 'p'), "パスワードが長すぎます"},
      {"log-in, no name", false, "", "pw", "ユーザー名を入力してください"},
      {"log-in, no password", false, "mochi", "", "パスワードを入力してください"},
  };
  for (const auto& c : cases) {
    const std::string got = c.sign_up ? sign_up(c.name, c.password) : log_in(c.name, c.password);
    EXPECT_EQ(got, c.error) << c.what;
  }
  // The limits themselves are allowed, and so is a name of 21 kanji.
  EXPECT_EQ(sign_up(std::string(64, 'a'), std::string(1024, 'p')), "");
  // The two-byte password shows that there is no minimum length beyond not being empty.
  EXPECT_EQ(sign_up(repeat("餅", 21), "pw"), "");
  EXPECT_EQ(current_name(), "(none)");
}

TEST_F(AccountsTest, NamesAreUniqueAndFailedLogInsDoNotTellWhy) {
  ASSERT_EQ(sign_up("ぷるもち", "kinako-2026"), "");
  // Sign-up has to say that a name is taken, whatever the password; only log-in hides whether it
  // exists.
  EXPECT_EQ(sign_up("ぷるもち", "another-one"), kTaken);
  EXPECT_EQ(log_in("ぷるもち", "kinako-2025"), kWrong) << "wrong password";
  EXPECT_EQ(log_in("ぷるもち ", "kinako-2026"), kWrong) << "unknown name (names are exact text)";
  EXPECT_EQ(current_name(), "(none)");
}

// One failure at 9:00 and eight at 9:10; at 9:16 the first is 16 minutes old and no longer counts.
// Two more make nine, then ten. The tenth is still answered with kWrong, and the lock shows from
// the next try on.
TEST_F(AccountsTest, TenFailuresWithinTheWindowLockTheAccountAcrossRuns) {
  ASSERT_EQ(sign_up("mochi", "right"), "");
  EXPECT_EQ(log_in("mochi", "wrong"), kWrong);
  now_ = now_.plus(minutes(10));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(log_in("mochi", "wrong"), kWrong);
  // The first failure is now out of the 15-minute window: nine remain.
  now_ = now_.plus(minutes(6));
  EXPECT_EQ(log_in("mochi", "wrong"), kWrong);
  EXPECT_EQ(log_in("mochi", "wrong"), kWrong) << "nine in the window: not locked yet";
  // That was the tenth within the window.
  const DateTime locked_at = now_;
  EXPECT_EQ(log_in("mochi", "right"), kLocked) << "the right password is refused too";

  open();  // a restart does not lift it
  // One second before the end the lock still holds; at exactly 15 minutes it is over. The refused
  // tries in between must not extend it, or the log-in at the full 15 minutes would fail.
  now_ = locked_at.plus(minutes(15)).plus({-TimeSpan::kSecond});
  EXPECT_EQ(log_in("mochi", "right"), kLocked);
  EXPECT_EQ(current_name(), "(none)");

  now_ = locked_at.plus(minutes(15));
  EXPECT_EQ(log_in("mochi", "right"), "");
  EXPECT_EQ(current_name(), "mochi");
}

// Eleven tries must not tell whether a name exists: a name nobody has is
// counted and locked exactly like one that exists, across a restart too.
TEST_F(AccountsTest, ANameNobodyHasIsCountedAndLockedAlike) {
  ASSERT_EQ(sign_up("mochi", "right"), "");
  // Both names are taken through the same ten failures in turn, so any difference in the answers
  // would give away which one exists.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(log_in("mochi", "wrong"), kWrong) << i;
    ASSERT_EQ(log_in("ghost", "wrong"), kWrong) << i;
  }
  open();
  EXPECT_EQ(log_in("mochi", "right"), kLocked);
  EXPECT_EQ(log_in("ghost", "right"), kLocked);
  EXPECT_EQ(log_in("other", "wrong"), kWrong) << "a lock holds one name only";

  // Names no account can have share one count, and no text of theirs is stored.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(log_in(repeat("長", 30) + std::to_string(i), "wrong"), kWrong);
  // Ten different overlong names failed once each, yet this eleventh name, invalid for another
  // reason, is already locked: they all fell into the same count. Log-in answers such names with
  // kWrong and not with the sign-up texts about length or characters.
  EXPECT_EQ(log_in("a\nb", "wrong"), kLocked);

  now_ = now_.plus(minutes(15));
  EXPECT_EQ(log_in("ghost", "wrong"), kWrong) << "the lock is over";
  EXPECT_EQ(log_in("mochi", "right"), "");
  accounts_.reset();
  RawDb raw(file_);
  // The ten failures from before the lock are gone and only the try just made is left.
  EXPECT_EQ(raw.text("SELECT count(*) FROM log_in_failures WHERE name = 'ghost'"), "1") << "counting started afresh";
  // A successful log-in clears the failures of its name.
  EXPECT_EQ(raw.text("SELECT count(*) FROM log_in_failures WHERE name = 'mochi'"), "0");
  EXPECT_EQ(raw.text("SELECT count(*) FROM log_in_failures WHERE length(name) > 64"), "0");
}

TEST_F(AccountsTest, ALockStartedInTheFutureEndsFifteenMinutesFromNow) {
  // As left by a clock that has since been set back a year.
  ASSERT_EQ(sign_up("mochi", "right"), "");
  accounts_.reset();
  const DateTime ahead = now_.plus({365 * TimeSpan::kDay});
  // Taken as it stands, this lock would hold for a year and 15 minutes. The backend has to notice
  // that the start lies ahead of the clock and count from now instead.
  RawDb(file_).exec("INSERT INTO log_in_locks(name, locked_at) VALUES('mochi', " + std::to_string(ahead.micros()) + ")");
  open();

  EXPECT_EQ(log_in("mochi", "right"), kLocked);
  now_ = now_.plus(minutes(15));
  EXPECT_EQ(log_in("mochi", "right"), "");
}

// A file of the first schema keeps its users, failures and locks.
TEST_F(AccountsTest, AnOlderFileIsBroughtUpToDateWithItsLocks) {
  accounts_.reset();
  // SetUp has already made a file with the current schema; it has to go before the old tables can
  // be created.
  fs::remove_all(file_.parent_path());
  fs::create_directories(file_.parent_path());
  const std::string weak =
      "$argon2id$v=19$m=8192,t=1,p=1$k04kTe4Hnzcl/lai/UchYw$UDf1kSZtl4lbDQjQB3rCFfODCgntyfQp6shOi3mSQwQ";
  {
    // The block closes this connection before the backend opens the file.
    RawDb raw(file_);
    raw.exec(
        "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, hash TEXT NOT NULL, locked_at INTEGER);"
        "CREATE TABLE failed_log_ins(user_id INTEGER NOT NULL REFERENCES users(id), at INTEGER NOT NULL);"
        "CREATE INDEX failed_log_ins_by_user ON failed_log_ins(user_id, at);"
        "CREATE TABLE session(only INTEGER PRIMARY KEY CHECK (only = 1), user_id INTEGER NOT NULL REFERENCES users(id));"
        "PRAGMA user_version = 1;");
    raw.exec("INSERT INTO users(id, name, hash, locked_at) VALUES(1, 'old', '" + weak + "', " +
             std::to_string(now_.micros()) + "), (2, 'kept', '" + weak + "', NULL)");
    // Nine failures, from zero to eight seconds old, so all are inside the window and one more
    // wrong password makes ten.
    for (int i = 0; i < 9; ++i)
      raw.exec("INSERT INTO failed_log_ins VALUES(2, " + std::to_string(now_.plus({-i * TimeSpan::kSecond}).micros()) + ")");
    raw.exec("INSERT INTO session VALUES(1, 2)");
  }
  open();
  EXPECT_EQ(current_name(), "kept");
  EXPECT_EQ(log_in("old", "old-pass"), kLocked);
  EXPECT_EQ(log_in("kept", "wrong"), kWrong) << "the tenth failure";
  // "old-pass" is the right password for this hash, so only the carried-over failures can explain
  // the refusal.
  EXPECT_EQ(log_in("kept", "old-pass"), kLocked);
  accounts_.reset();
  EXPECT_EQ(RawDb(file_).text("PRAGMA user_version"), "2");
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(AccountsTest, KeepsOnlyArgon2idHashesAndStrengthensWeakOnes) {
  // Long and unusual, so that finding it in the raw bytes of a file below can only mean it was
  // stored.
  const std::string password = "kinako-mochi-password-7734";
  ASSERT_EQ(sign_up("mochi", password), "");
  ASSERT_EQ(log_in("mochi", password), "");
  accounts_.reset();

  // One made with t=1 and 8 MiB, as an older version might have.
  const std::string weak =
      "$argon2id$v=19$m=8192,t=1,p=1$k04kTe4Hnzcl/lai/UchYw$UDf1kSZtl4lbDQjQB3rCFfODCgntyfQp6shOi3mSQwQ";
  RawDb(file_).exec("INSERT INTO users(name, hash) VALUES('old', '" + weak + "')");
  open();
  // A log-in is the moment when the password itself is at hand, so a weak hash can be replaced
  // then. The loop below expects "old" to have moved from 8192 KiB and one pass to at least 19456
  // and two.
  ASSERT_EQ(log_in("old", "old-pass"), "");
  accounts_.reset();

  RawDb raw(file_);
  for (const char* name : {"mochi", "old"}) {
    const std::string hash = raw.text(std::string("SELECT hash FROM users WHERE name = '") + name + "'");
    unsigned long memory_kib = 0, ops = 0;
    // A result of 2 proves both things at once: the hash starts with the argon2id prefix, and both
    // settings were read.
    ASSERT_EQ(std::sscanf(hash.c_str(), "$argon2id$v=19$m=%lu,t=%lu,", &memory_kib, &ops), 2) << name << ": " << hash;
    EXPECT_GE(memory_kib, 19456u) << name;
    EXPECT_GE(ops, 2u) << name;
  }
  // Looks at each file in the directory, so a journal left beside the database is searched too.
  for (const auto& entry : fs::directory_iterator(file_.parent_path()))
    EXPECT_EQ(pm_test::read_bytes(entry.path()).find(password), std::string::npos) << entry.path();
}

TEST_F(AccountsTest, AFileItCannotUseIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"garbage bytes", [&] { pm_test::write_bytes(file_, std::string(3000, '\x5a') + "not sqlite"); }},
      {"another program's database", [&] { RawDb(file_).exec("CREATE TABLE store(key TEXT, value)"); }},
      {"a newer schema",
       [&] {
         RawDb raw(file_);
         raw.exec("CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT, hash TEXT, extra BLOB)");
         raw.exec("PRAGMA user_version = 99");
       }},
      {"a directory", [&] { fs::create_directories(file_); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    accounts_.reset();
    fs::remove_all(file_.parent_path());
    fs::create_directories(file_.parent_path());
    c.make();
    // The directory case has no bytes to compare; for it only the entry count further down
    // applies.
    const std::string before = fs::is_regular_file(file_) ? pm_test::read_bytes(file_) : "";
    log_.clear();
    open();

    EXPECT_EQ(current_name(), "(none)");
    EXPECT_EQ(sign_up("mochi", "kinako"), kUnusable);
    EXPECT_EQ(log_in("mochi", "kinako"), kUnusable);
    // The unusable file is reported ahead of "not logged in", although nobody is logged in here.
    EXPECT_EQ(log_out(), kUnusable);
    accounts_.reset();

    if (fs::is_regular_file(file_)) {
      EXPECT_EQ(pm_test::read_bytes(file_), before);
    }
    // The one entry is the file or directory the case made. SQLite would put a journal in this
    // same directory, so it would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1)
        << "no journal or other file left beside it";
    // One line for the failed open; the three refused requests add none.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(file_.string()), std::string::npos) << log_[0];
    // Both keys given in open() contain "KEY", so this shows that neither was written to the log.
    EXPECT_EQ(log_[0].find("KEY"), std::string::npos) << log_[0];
  }
}

TEST_F(AccountsTest, AFailedWriteIsReportedAndChangesNothing) {
  RawDb other(file_);
  // IMMEDIATE takes the write lock at once, without having to change anything first.
  other.exec("BEGIN IMMEDIATE");  // another program holds the write lock
  EXPECT_EQ(sign_up("mochi", "kinako"), "アカウントを保存できませんでした");
  other.exec("ROLLBACK");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("locked"), std::string::npos) << log_[0];
  EXPECT_EQ(log_in("mochi", "kinako"), kWrong) << "the account was not made";
  // The same backend can write again once the lock is gone, and the name is still free.
  EXPECT_EQ(sign_up("mochi", "kinako"), "");
}

TEST_F(AccountsTest, OverlappingRequestsCompleteInOrder) {
  open(/*complete_on_next_poll=*/false);
  std::vector<std::string> seen;
  // Records the user as seen inside the completion, which ties each change of user to the delivery
  // of its own request.
  auto record = [&](const char* what) {
    return [&, what](const std::optional<AccountError>& error) {
      seen.push_back(std::string(what) + ":" + (error ? error->message : "ok") + ":" + current_name());
    };
  };
  // All four are made before any poll. The log-in works only if the sign-up ahead of it has
  // finished, and the second sign-up fails for the same reason.
  accounts_->sign_up({"mochi", "kinako"}, record("sign-up"));
  accounts_->log_in("mochi", "kinako", record("log-in"));
  accounts_->sign_up({"mochi", "again"}, record("sign-up"));
  accounts_->log_out(record("log-out"));
  // Completions may take many polls in this mode. The deadline turns a lost one into a failed
  // comparison instead of an endless loop.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (seen.size() < 4 && std::chrono::steady_clock::now() < give_up) {
    accounts_->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"sign-up:ok:(none)", "log-in:ok:mochi", "sign-up:" + kTaken + ":mochi",
                                            "log-out:ok:(none)"}));
}

TEST_F(AccountsTest, DroppedCompletionsNeverRunButTheirWorkStands) {
  int calls = 0;
  auto count = [&](const std::optional<AccountError>&) { ++calls; };
  accounts_->sign_up({"mochi", "kinako"}, count);
  accounts_->log_in("mochi", "kinako", count);
  // Dropping takes away the callbacks, not the work: the account is still made and the log-in
  // still takes effect.
  accounts_->drop_pending();
  accounts_->poll();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(current_name(), "mochi") << "the session in the file and the current user agree";
  EXPECT_EQ(log_out(), "") << "requests after the drop complete";

  // Work still queued when the backend goes is finished, never delivered.
  accounts_->sign_up({"daifuku", "anko"}, count);
  // Opening again destroys the backend with the sign-up still queued. The name being taken
  // afterwards proves that it was written, while calls stays at 0.
  open();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(sign_up("daifuku", "other"), kTaken);
}

}  // namespace
