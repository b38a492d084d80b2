// Kills a process that is saving the settings store over and over, at random
// moments, and checks after each kill that the file opens and holds either the
// last save the writer reported or the one it had in flight.
//
// Usage: store_crash_test [rounds] [seed]
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "storage/settings_store.h"

namespace {

namespace fs = std::filesystem;

// "A" is long enough to span several pages of the write-ahead log.
std::string text_for(std::int32_t n) {
  std::string text = std::to_string(n) + ":";
  while (text.size() < 600) text += static_cast<char>('a' + (n + text.size()) % 26);
  return text;
}

// The writer: never returns. Reports each completed save's counter on `out`.
[[noreturn]] void run_writer(const fs::path& file, int out) {
  // Do not outlive a parent that died without killing us.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  try {
    auto store = pm::SettingsStore::open(file);
    std::int32_t n = store->get_int("n", 0);
    for (;;) {
      ++n;
      store->set_text("A", text_for(n));
      store->set_int("n", n);
      std::string error;
      if (!store->save(&error)) {
        std::fprintf(stderr, "writer: save %d failed: %s\n", n, error.c_str());
        ::_exit(3);
      }
      if (::write(out, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "writer: %s\n", e.what());
    ::_exit(2);
  }
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "store_crash_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Reads everything the writer reported; returns the last counter, or `last` if none.
std::int32_t drain(int in, std::int32_t last, long& reports) {
  std::vector<char> bytes;
  char buf[4096];
  for (;;) {
    const ssize_t got = ::read(in, buf, sizeof buf);
    if (got > 0) {
      bytes.insert(bytes.end(), buf, buf + got);
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  // A kill cannot split a report: each is one write shorter than PIPE_BUF.
  for (std::size_t i = 0; i + sizeof(std::int32_t) <= bytes.size(); i += sizeof(std::int32_t)) {
    std::memcpy(&last, bytes.data() + i, sizeof last);
    ++reports;
  }
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 250;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20240601u;
  if (rounds <= 0) {
    std::fprintf(stderr, "store.crash: rounds must be a positive number\n");
    return 2;
  }

  TempDir dir;
  const fs::path file = dir.path / "settings.db";
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delay_us(0, 30000);

  std::int32_t known = 0;  // the counter the file held after the previous round
  long kills = 0, reports = 0, in_flight_seen = 0;
  const auto started = std::chrono::steady_clock::now();

  for (int round = 0; round < rounds; ++round) {
    int fds[2];
    if (::pipe(fds) != 0) {
      std::perror("pipe");
      return 1;
    }
    const pid_t child = ::fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) {
      ::close(fds[0]);
      run_writer(file, fds[1]);
    }
    ::close(fds[1]);

    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::int32_t reported = drain(fds[0], known, reports);
    ::close(fds[0]);

    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      std::fprintf(stderr, "store.crash: round %d: writer stopped on its own (status %d)\n", round, status);
      return 1;
    }
    ++kills;

    std::int32_t n = 0;
    std::string a;
    try {
      auto store = pm::SettingsStore::open(file);
      n = store->get_int("n", 0);
      a = store->get_text("A", "");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "store.crash: round %d: reopening after the kill failed: %s\n", round, e.what());
      return 1;
    }
    const bool fresh = n == 0 && a.empty();  // killed before its first save
    if (n != reported && n != reported + 1) {
      std::fprintf(stderr, "store.crash: round %d: n is %d, expected %d or %d\n", round, n, reported,
                   reported + 1);
      return 1;
    }
    if (!fresh && a != text_for(n)) {
      std::fprintf(stderr, "store.crash: round %d: A does not match n=%d (A starts \"%.12s\")\n", round, n,
                   a.c_str());
      return 1;
    }
    if (n == reported + 1) ++in_flight_seen;
    known = n;
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "store.crash: %d rounds, %ld kills, %ld saves reported, final n=%d, in-flight save found committed %ld "
      "times, seed %u, %.1f s\n",
      rounds, kills, reports, known, in_flight_seen, seed, seconds);
  return 0;
}
