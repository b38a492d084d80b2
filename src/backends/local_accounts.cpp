// The local account backend. Requests are checked for plain mistakes on the
// main thread, then queued for one worker thread, which owns the accounts
// file and does the slow part (Argon2id hashing takes tens of milliseconds).
// Finished requests wait in a list until poll() hands them to the main
// thread in request order; only there does the current user change.
//
// The clock is read on the main thread when a request is made, so the worker
// never calls into the engine and a headless run sees the times it set.
#include "backends/accounts.h"

#include <sodium.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "storage/account_store.h"
#include "engine/utf8.h"
#include "platform/platform.h"

namespace pm {

namespace {

// At least Argon2id with t=2 and 19 MiB; hashes made with less are replaced
// at the next log-in.
constexpr unsigned long long kHashOps = 2;
constexpr std::size_t kHashMemory = 19u * 1024 * 1024;
constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMaxPasswordBytes = 1024;
// The key under which log-ins of impossible names are counted: a control
// character, which no accepted name holds.
constexpr std::string_view kImpossibleName = "\x01";

// Texts shown to the player after the action's own "…に失敗: ".
constexpr const char* kNoName = "ユーザー名を入力してください";
constexpr const char* kNoPassword = "パスワードを入力してください";
constexpr const char* kLongName = "ユーザー名が長すぎます（半角64文字、全角21文字まで）";
constexpr const char* kBadCharacters = "ユーザー名に使えない文字が含まれています";
constexpr const char* kLongPassword = "パスワードが長すぎます";
constexpr const char* kNameTaken = "このユーザー名はすでに使われています";
constexpr const char* kNotSaved = "アカウントを保存できませんでした";
constexpr const char* kWrongCredentials = "ユーザー名またはパスワードが違います";
constexpr const char* kLocked = "ログインの失敗が続いたため、しばらくログインできません。15分後にもう一度お試しください";
constexpr const char* kNotLoggedIn = "ログインしていません";
constexpr const char* kUnusable = "アカウントのデータを開けません";

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Overwrites the whole buffer of `text` (not only its current length) and empties it.
void wipe(std::string& text) {
  text.resize(text.capacity());
  sodium_memzero(text.data(), text.size());
  text.clear();
}

// A password held by one request, wiped when used and again when it goes.
class Secret {
 public:
  Secret() = default;
  ~Secret() { wipe(bytes_); }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  void assign(std::string_view text) {
    wipe(bytes_);
    bytes_.reserve(text.size());  // one buffer: no copy left behind by growing
    bytes_.assign(text);
  }
  const std::string& text() const { return bytes_; }
  void clear() { wipe(bytes_); }

 private:
  std::string bytes_;
};

// Names are shown to players: UTF-8 without control characters, line
// separators or bidirectional controls (which would let a name look like
// another). The text that says what is wrong, or nullptr.
const char* name_fault(const std::string& name) {
  if (name.size() > kMaxNameBytes) return kLongName;
  if (!valid_utf8(name)) return kBadCharacters;
  for (char32_t c : code_points(name))
    if (is_control(c) || is_line_separator(c) || is_bidi_control(c)) return kBadCharacters;
  return nullptr;
}

bool acceptable_name(const std::string& name) { return name_fault(name) == nullptr; }

std::string make_hash(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), kHashOps, kHashMemory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("a password hash could not be made (out of memory)");
  return out;
}

// Whether a stored hash is weaker than the ones made today (another
// algorithm, or less time or memory); a stronger one is kept.
bool weaker_than_today(const std::string& hash) {
  if (crypto_pwhash_str_needs_rehash(hash.c_str(), kHashOps, kHashMemory) == 0) return false;
  unsigned long memory_kib = 0, ops = 0;
  if (std::sscanf(hash.c_str(), "$argon2id$v=19$m=%lu,t=%lu,", &memory_kib, &ops) != 2) return true;
  return memory_kib < kHashMemory / 1024 || ops < kHashOps;
}

DateTime from_micros(std::int64_t micros) { return DateTime().plus({micros}); }

enum class Kind { sign_up, log_in, log_out, delete_account };

struct Job {
  std::uint64_t id = 0;
  Kind kind = Kind::log_in;
  std::string name;
  Secret password;
  DateTime asked_at;
  // Set when the request was refused as it was made.
  std::optional<AccountError> refused;
};

struct Outcome {
  std::uint64_t id = 0;
  std::optional<AccountError> error;
  // Whether the request changed who is logged in, and to whom.
  bool session_changed = false;
  std::optional<AccountUser> session;
  // A diagnostic for the log, written on the main thread.
  std::string log;
};

AccountError error(const char* text) { return AccountError{text}; }

class LocalAccounts final : public AccountBackend {
 public:
  explicit LocalAccounts(LocalAccountsSetup setup) : setup_(std::move(setup)) { open(); }

  ~LocalAccounts() override {
    if (worker_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
      }
      work_cv_.notify_all();
      worker_.join();
    }
    // Whatever finished but was never delivered still has its say in the log.
    for (auto& out : finished_) ready_.push_back(std::move(out));
    for (const auto& out : ready_) write_log(out.log);
  }

  void sign_up(NewAccount account, AccountDone done) override {
    auto job = start(Kind::sign_up, std::move(done));
    if (!job->refused) {
      if (account.user_name.empty())
        job->refused = error(kNoName);
      else if (account.password.empty())
        job->refused = error(kNoPassword);
      else if (const char* fault = name_fault(account.user_name))
        job->refused = error(fault);
      else if (account.password.size() > kMaxPasswordBytes)
        job->refused = error(kLongPassword);
    }
    if (!job->refused) {
      job->name = std::move(account.user_name);
      job->password.assign(account.password);
    }
    wipe(account.password);
    submit(std::move(job));
  }

  void log_in(const std::string& user_name, const std::string& password, AccountDone done) override {
    auto job = start(Kind::log_in, std::move(done));
    if (!job->refused) {
      if (user_name.empty())
        job->refused = error(kNoName);
      else if (password.empty())
        job->refused = error(kNoPassword);
    }
    if (!job->refused) {
      job->name = user_name;
      job->password.assign(password);
    }
    submit(std::move(job));
  }

  void log_out(AccountDone done) override { submit(start(Kind::log_out, std::move(done))); }
  void delete_account(AccountDone done) override { submit(start(Kind::delete_account, std::move(done))); }

  std::optional<AccountUser> current_user() const override { return current_; }

  void poll() override {
    {
      std::unique_lock lock(mutex_);
      if (setup_.complete_on_next_poll) {
        const std::uint64_t asked = next_id_ - 1;
        done_cv_.wait(lock, [&] { return finished_through_ >= asked; });
      }
      for (auto& out : finished_) ready_.push_back(std::move(out));
      finished_.clear();
    }
    // Requests made by these completions land in finished_, not ready_: they
    // are delivered by a later poll.
    while (!ready_.empty()) {
      Outcome out = std::move(ready_.front());
      ready_.pop_front();
      deliver(out);
    }
  }

  void drop_pending() override { waiting_.clear(); }

 private:
  void open() {
    std::string reason;
    if (!sodium_ready()) {
      reason = "the password library (libsodium) could not start";
    } else {
      auto opened = AccountStore::try_open(setup_.file);
      if (opened) {
        store_ = std::move(*opened);
        try {
          if (auto user = store_->session_user()) current_ = AccountUser{std::to_string(user->id), user->name};
        } catch (const StoreError& e) {
          reason = e.what();
          store_.reset();
        }
      } else {
        reason = opened.reason();
      }
    }
    if (!store_) write_log("accounts: " + reason + "; account requests will fail until it is fixed");
  }

  std::unique_ptr<Job> start(Kind kind, AccountDone done) {
    auto job = std::make_unique<Job>();
    job->id = next_id_++;
    job->kind = kind;
    job->asked_at = setup_.clock ? setup_.clock() : local_now();
    if (!store_) job->refused = error(kUnusable);
    waiting_.emplace_back(job->id, std::move(done));
    return job;
  }

  void submit(std::unique_ptr<Job> job) {
    if (!platform_traits().worker_threads) {
      // A page without threads does the work here (the password hash holds
      // this frame up); the completion still arrives by a later poll.
      Outcome done = perform(*job);
      std::lock_guard lock(mutex_);
      finished_through_ = done.id;
      finished_.push_back(std::move(done));
      return;
    }
    // Started by the first request: a game that never uses accounts runs no
    // extra thread.
    if (!worker_.joinable()) {
      try {
        worker_ = std::thread([this] { run_worker(); });
      } catch (const std::system_error& e) {
        // Only possible before any other request: nothing is queued ahead of it.
        Outcome out;
        out.id = job->id;
        out.error = error(kNotSaved);
        out.log = std::string("accounts: the accounts thread could not start (") + e.what() + ")";
        std::lock_guard lock(mutex_);
        finished_through_ = out.id;
        finished_.push_back(std::move(out));
        return;
      }
    }
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
    }
    work_cv_.notify_one();
  }

  void deliver(const Outcome& out) {
    write_log(out.log);
    // A dropped completion still moves the session: the file already has.
    if (out.session_changed) current_ = out.session;
    if (waiting_.empty() || waiting_.front().first != out.id) return;
    AccountDone done = std::move(waiting_.front().second);
    waiting_.pop_front();
    if (done) done(out.error);
  }

  void write_log(const std::string& line) const {
    if (!line.empty() && setup_.log) setup_.log(line);
  }

  // --- the worker thread

  // Runs every queued job, then stops once asked to.
  void run_worker() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::unique_ptr<Job> job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      Outcome out = perform(*job);
      job.reset();
      lock.lock();
      finished_through_ = out.id;
      finished_.push_back(std::move(out));
      done_cv_.notify_all();
    }
  }

  Outcome perform(Job& job) {
    Outcome out;
    out.id = job.id;
    if (job.refused) {
      out.error = job.refused;
      return out;
    }
    try {
      switch (job.kind) {
        case Kind::sign_up: sign_up_now(job, out); break;
        case Kind::log_in: log_in_now(job, out); break;
        case Kind::log_out: log_out_now(out); break;
        case Kind::delete_account: delete_account_now(out); break;
      }
    } catch (const std::exception& e) {
      out.error = error(kNotSaved);
      out.session_changed = false;
      out.log = std::string("accounts: a request failed: ") + e.what();
    }
    job.password.clear();
    return out;
  }

  void sign_up_now(Job& job, Outcome& out) {
    // A taken name costs no hash.
    if (store_->find_user(job.name)) {
      out.error = error(kNameTaken);
      return;
    }
    const std::string hash = make_hash(job.password.text());
    job.password.clear();
    bool added = false;
    store_->transaction([&] { added = store_->add_user(job.name, hash).has_value(); });
    if (!added) out.error = error(kNameTaken);
  }

  // A known name and an unknown one take the same steps: the lock is looked
  // up by the name tried, one password check is made (against a stand-in
  // hash when nobody has the name), and a failure is recorded durably
  // against the name. Neither the answer nor its time tells whether the name
  // exists.
  void log_in_now(Job& job, Outcome& out) {
    const DateTime now = job.asked_at;
    // Made by the first log-in of a run, whichever name it tries.
    const std::string& stand_in = dummy_hash();
    // A name that could never have been signed up is tried under one key
    // that no real name has, so that no text of any length is stored.
    const bool possible = acceptable_name(job.name);
    const std::string key = possible ? job.name : std::string(kImpossibleName);
    const auto user = possible ? store_->find_user(key) : std::nullopt;

    bool lock_over = false;
    if (const auto locked_at = store_->locked_at(key)) {
      const DateTime locked = from_micros(*locked_at);
      if (locked > now) {
        // The clock went back: the lock runs from now instead, never longer.
        store_->transaction([&] { store_->set_locked_at(key, now.micros()); });
        out.error = error(kLocked);
        return;
      }
      if ((now - locked).micros < kLockOut.micros) {
        out.error = error(kLocked);
        return;
      }
      lock_over = true;  // counting starts afresh
    }

    const std::string& password = job.password.text();
    const std::string& hash = user ? user->hash : stand_in;
    const bool right = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    if (!right || !user) {
      store_->transaction([&] {
        if (lock_over) store_->clear_failures(key);
        const int failures = store_->add_failure(key, now.micros(), now.plus({-kFailureWindow.micros}).micros());
        store_->forget_locks_until(now.plus({-kLockOut.micros}).micros());
        if (failures >= kMaxFailedLogIns) store_->set_locked_at(key, now.micros());
      });
      out.error = error(kWrongCredentials);
      return;
    }

    const std::string rehash = weaker_than_today(user->hash) ? make_hash(password) : std::string();
    job.password.clear();
    store_->transaction([&] {
      store_->clear_failures(key);
      if (!rehash.empty()) store_->set_hash(user->id, rehash);
      store_->set_session(user->id);
    });
    out.session_changed = true;
    out.session = AccountUser{std::to_string(user->id), user->name};
  }

  void log_out_now(Outcome& out) {
    if (!store_->session_user()) {
      out.error = error(kNotLoggedIn);
      return;
    }
    store_->transaction([&] { store_->set_session(std::nullopt); });
    out.session_changed = true;
    out.session = std::nullopt;
  }

  void delete_account_now(Outcome& out) {
    const auto user = store_->session_user();
    if (!user) {
      out.error = error(kNotLoggedIn);
      return;
    }
    store_->transaction([&] { store_->delete_user(user->id); });
    out.session_changed = true;
    out.session = std::nullopt;
  }

  // A hash of a random password that nobody keeps, made as today's hashes
  // are, so that checking a password against it costs what a real check does.
  const std::string& dummy_hash() {
    if (dummy_hash_.empty()) {
      std::string random(16, '\0');
      randombytes_buf(random.data(), random.size());
      dummy_hash_ = make_hash(random);
      wipe(random);
    }
    return dummy_hash_;
  }

  const LocalAccountsSetup setup_;

  // Main thread.
  std::uint64_t next_id_ = 1;
  std::deque<std::pair<std::uint64_t, AccountDone>> waiting_;
  std::deque<Outcome> ready_;
  std::optional<AccountUser> current_;

  // Set by open() before the worker starts and used only by it afterwards;
  // the main thread only asks whether there is one.
  std::unique_ptr<AccountStore> store_;
  std::string dummy_hash_;

  // Shared, under mutex_.
  std::mutex mutex_;
  std::condition_variable work_cv_, done_cv_;
  std::deque<std::unique_ptr<Job>> queue_;
  std::deque<Outcome> finished_;
  std::uint64_t finished_through_ = 0;
  bool stopping_ = false;

  std::thread worker_;
};

}  // namespace

std::unique_ptr<AccountBackend> make_local_accounts(LocalAccountsSetup setup) {
  return std::make_unique<LocalAccounts>(std::move(setup));
}

}  // namespace pm
