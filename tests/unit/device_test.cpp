#include "platform/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_programs.h"

namespace {

namespace fs = std::filesystem;
using pm::Reachability;

// Children of this process, running or exited and not yet waited for.
int children() {
  int count = 0;
  const std::string me = std::to_string(::getpid());
  std::error_code ec;
  // Given an error code, opening an unreadable /proc yields no entries instead of throwing, and
  // the count is then 0.
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries that are not processes have no readable stat file, and a process may vanish between
    // the listing and this read; both are skipped.
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ...": comm may hold spaces, so read after the last ')'.
    const auto close = line.rfind(')');
    // For "7 (sh) S 1" the last ')' is at 5 and the size is 10, so the text from index 7, "S 1",
    // is read as state and parent.
    if (close == std::string::npos || close + 4 > line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == me) ++count;
  }
  return count;
}

TEST(Device, SpawnStartsProgramsAndReapsThem) {
  for (int i = 0; i < 3; ++i) {
    auto started = pm::spawn_detached({"true"});
    EXPECT_TRUE(started) << started.reason();
  }
  // An exited child nobody waits for stays listed as a zombie.
  int left = children();
  // Reaping happens in the background, so poll for up to 500 x 10 ms, about five seconds, and stop
  // early once no child is left.
  for (int i = 0; i < 500 && left > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    left = children();
  }
  EXPECT_EQ(left, 0);

  auto missing = pm::spawn_detached({"purumochi-no-such-program"});
  EXPECT_FALSE(missing);
  // The reason must carry both the program's name and the system's error text.
  EXPECT_NE(missing.reason().find("purumochi-no-such-program"), std::string::npos) << missing.reason();
  EXPECT_NE(missing.reason().find("No such file"), std::string::npos) << missing.reason();
  auto nothing = pm::spawn_detached({});
  EXPECT_FALSE(nothing);
  EXPECT_FALSE(nothing.reason().empty());
}

TEST(Device, SpawnPassesEachArgumentLiterally) {
  pm_test::TempDir dir("device");
  // Each entry would change if a shell or a joined command line read it again: separators, an
  // empty argument, an option, nested quotes, a tab with a wildcard.
  const std::vector<std::string> args = {"a b;$(x)", "", "-n", "it's \"quoted\" `x` \\", "もち\t*"};
  for (std::size_t i = 0; i < args.size(); ++i) {
    SCOPED_TRACE(args[i]);
    const fs::path out = dir.path() / ("arg" + std::to_string(i));
    // The second "sh" fills $0, so the argument is $1 and the path $2. Writing to a .part file and
    // renaming it keeps the waiting reader from seeing half the text.
    auto started =
        pm::spawn_detached({"sh", "-c", R"(printf %s "$1" > "$2.part" && mv "$2.part" "$2")", "sh", args[i], out.string()});
    ASSERT_TRUE(started) << started.reason();
    EXPECT_EQ(pm_test::wait_for_file(out), args[i]);
  }
}

TEST(Device, ProgramOnPath) {
  EXPECT_TRUE(pm::program_on_path("sh"));
  EXPECT_TRUE(pm::program_on_path("/bin/sh"));
  EXPECT_FALSE(pm::program_on_path("purumochi-no-such-program"));
  EXPECT_FALSE(pm::program_on_path(""));
  // A folder on PATH with the program's name is not the program.
  pm_test::TempDir dir("device_path");
  fs::create_directories(dir.path() / "tool");
  pm_test::write_bytes(dir.path() / "plain", "not executable");
  pm_test::PathOverride path(dir.path());
  EXPECT_FALSE(pm::program_on_path("tool"));
  EXPECT_FALSE(pm::program_on_path("plain"));
}

TEST(Device, OpenLinkRefusesWhatCouldBeReadAsMore) {
  pm_test::TempDir dir("device_link");
  const fs::path out = dir.path() / "opened";
  pm_test::write_recorder(dir.path(), "xdg-open", out);
  pm_test::PathOverride path(dir.path());

  // The length 3 keeps the zero byte inside the string; without it the text would end after "a"
  // and be an ordinary link.
  const std::vector<std::string> refused = {"-x", "", "a\nb", "a b", std::string("a\0b", 3), "a\x7f", "\tx"};
  for (const std::string& link : refused) {
    SCOPED_TRACE(link);
    auto opened = pm::open_link_on_desktop(link);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(opened.reason().empty());
  }

  auto opened = pm::open_link_on_desktop("https://example.invalid/a?b=1&c=$(x);d");
  ASSERT_TRUE(opened) << opened.reason();
  // Shell characters arrive unexpanded; the newline at the end comes from the recorder, not from
  // the link.
  EXPECT_EQ(pm_test::wait_for_file(out), "https://example.invalid/a?b=1&c=$(x);d\n");

  fs::remove(dir.path() / "xdg-open");
  auto no_opener = pm::open_link_on_desktop("https://example.invalid/");
  EXPECT_FALSE(no_opener);
  EXPECT_EQ(no_opener.reason(), "no desktop link opener (xdg-open)");
}

TEST(Device, ReachabilityIsOneOfItsNames) {
  const auto names = enum_names(Reachability{});
  ASSERT_EQ(names.size(), 3u);
  // The names are indexed by enumerator value, so reordering one without the other fails here.
  EXPECT_EQ(names[static_cast<int>(Reachability::not_reachable)], "not_reachable");
  EXPECT_EQ(names[static_cast<int>(Reachability::carrier)], "carrier");
  EXPECT_EQ(names[static_cast<int>(Reachability::lan)], "lan");
  // What it finds depends on the machine; a desktop never reports a carrier.
  const Reachability r = pm::probe_reachability();
  EXPECT_TRUE(r == Reachability::not_reachable || r == Reachability::lan);
}

}  // namespace
