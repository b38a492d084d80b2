// Helper programs are started with posix_spawnp and an argument vector, so no
// text ever passes through a shell. Their output goes to /dev/null (it would
// only clutter the game's terminal) and each child is waited for on a small
// detached thread, so none is left behind as a zombie.
#include "platform/device.h"
#include "platform/link_text.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

// Both spawn calls pass this on unchanged, so a child gets the game's own environment.
extern char** environ;

namespace pm {

namespace {

constexpr std::array<std::string_view, 3> kReachabilityNames = {"not_reachable", "carrier", "lan"};

// stat follows symbolic links, so a link to a program counts. The regular-file test is needed
// because X_OK also succeeds on a directory that may be searched.
bool is_executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// posix_spawn_file_actions_t released on every way out of spawn_detached.
struct FileActions {
  posix_spawn_file_actions_t actions;
  // The result of init. The destructor destroys the actions only if it is 0, and the spawning
  // functions start their rc from it, so a failed init skips the later steps.
  int status;
  FileActions() { status = posix_spawn_file_actions_init(&actions); }
  ~FileActions() {
    if (status == 0) posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

std::span<const std::string_view> enum_names(Reachability) { return kReachabilityNames; }

// Judges by the interface list alone and sends nothing, so lan means an interface is up with an IP
// address, not that a server answers. The carrier value is never returned here.
Reachability probe_reachability() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return Reachability::not_reachable;
  Reachability found = Reachability::not_reachable;
  for (const ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
    // An interface without an address is listed with a null ifa_addr.
    if (!ifa->ifa_addr) continue;
    const int family = ifa->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    // Loopback is normally up even with no network, so counting it would report lan on an offline
    // machine.
    if ((ifa->ifa_flags & IFF_UP) && !(ifa->ifa_flags & IFF_LOOPBACK)) {
      found = Reachability::lan;
      break;
    }
  }
  ::freeifaddrs(list);
  return found;
}

namespace {
// posix_spawn's argv: the strings' own buffers, ended by a null.
std::vector<char*> argument_vector(const std::vector<std::string>& argv) {
  // The pointers borrow the strings' buffers, so argv must stay alive and unchanged until the
  // spawn call returns.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}
}  // namespace

// Success means only that the program was started; its exit code is discarded.
Result<> spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return Refusal{"no program given"};
  std::vector<char*> args = argument_vector(argv);

  FileActions fa;
  // These calls return their error code instead of setting errno. Each step runs only while rc is
  // 0, so the first failure is the one reported.
  int rc = fa.status;
  if (rc == 0) rc = posix_spawn_file_actions_addopen(&fa.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_addopen(&fa.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_addopen(&fa.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (rc != 0) return Refusal{"cannot start " + argv[0] + ": " + std::strerror(rc)};

  pid_t pid = 0;
  rc = ::posix_spawnp(&pid, args[0], &fa.actions, nullptr, args.data(), environ);
  if (rc != 0) return Refusal{"cannot start " + argv[0] + ": " + std::strerror(rc)};

  try {
    // The pid is captured by value because the thread outlives this call.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child still runs; it is reaped when the game exits.
  }
  return {};
}

// The child stays unreaped until poll_watched or stop_watched collects it through the returned id.
// Unlike spawn_detached this uses posix_spawn, which does not search PATH, so argv[0] must be a
// path.
Result<WatchedProgram> start_watched(const std::vector<std::string>& argv, const std::filesystem::path& output) {
  if (argv.empty() || argv[0].empty()) return Refusal{"no program given"};
  std::vector<char*> args = argument_vector(argv);

  FileActions fa;
  int rc = fa.status;
  if (rc == 0) rc = posix_spawn_file_actions_addopen(&fa.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (rc == 0)
    rc = posix_spawn_file_actions_addopen(&fa.actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in order, so stdout must already be the output file here. Sharing one open
  // file gives both streams one write position, so neither overwrites the other.
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&fa.actions, STDOUT_FILENO, STDERR_FILENO);
  if (rc != 0) return Refusal{"cannot start " + argv[0] + ": " + std::strerror(rc)};

  pid_t pid = 0;
  rc = ::posix_spawn(&pid, args[0], &fa.actions, nullptr, args.data(), environ);
  if (rc != 0) return Refusal{"cannot start " + argv[0] + ": " + std::strerror(rc)};
  return WatchedProgram{static_cast<long>(pid)};
}

// Empty while the child runs, then its exit code once. A child ended by a signal, a failed wait or
// an id already collected gives -1: a program exiting with 3 yields 3, then -1 on later polls.
std::optional<int> poll_watched(WatchedProgram& program) {
  if (program.id <= 0) return -1;
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(static_cast<pid_t>(program.id), &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (done == 0) return std::nullopt;
  // Once reaped, the pid may be reused by the system, so it is forgotten.
  program.id = -1;
  if (done < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void stop_watched(WatchedProgram& program) {
  // Besides skipping a collected child, this keeps kill from seeing 0 or -1, which would signal a
  // whole group of processes.
  if (program.id <= 0) return;
  ::kill(static_cast<pid_t>(program.id), SIGTERM);
  int status = 0;
  // Blocks until the child has ended, which also reaps it.
  while (::waitpid(static_cast<pid_t>(program.id), &status, 0) < 0 && errno == EINTR) {
  }
  program.id = -1;
}

bool program_on_path(std::string_view program) {
  if (program.empty()) return false;
  const std::string name(program);
  if (name.find('/') != std::string::npos) return is_executable_file(name);

  // As posix_spawnp searches: an unset PATH means the system default, an
  // empty entry the current directory.
  std::string path;
  if (const char* env = std::getenv("PATH")) {
    path = env;
  } else {
    path = "/bin:/usr/bin";
  }
  std::size_t start = 0;
  // With "/a::/b" the first colon is at 2, giving "/a"; the next search starts at 3 and finds a
  // colon there, giving the empty entry; the last starts at 4 and gives "/b".
  for (;;) {
    const std::size_t end = path.find(':', start);
    const std::string_view dir =
        std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    if (is_executable_file(candidate.append("/").append(name))) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

Result<> open_link_on_desktop(const std::string& link) {
  if (const char* fault = link_fault(link)) return Refusal{fault};
  // The opener would take it for an option.
  if (link.front() == '-') return Refusal{"the link starts with '-'"};
  // Checked first so that the refusal can name the missing opener.
  if (!program_on_path("xdg-open")) return Refusal{"no desktop link opener (xdg-open)"};
  return spawn_detached({"xdg-open", link});
}

}  // namespace pm
