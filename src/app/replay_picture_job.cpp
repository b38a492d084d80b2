/*
 * Runs the game's executable as a child process that turns a visit's last play into a picture, and
 * keeps a note of how that went. The constructor writes the visit into a temporary directory,
 * passes its path on the command line and catches what the child prints in a text file beside it.
 * Only poll() turns the child's end into a final note, so it has to be called repeatedly. pid_
 * carries the state: above zero while a child still has to be waited for, -1 otherwise.
 */
#include "app/replay_picture_job.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/runtime.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pm::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSaving = "画像を保存しています…";
[[maybe_unused]] constexpr const char* kSaved = "画像を保存しました";
constexpr const char* kNotSaved = "画像を保存できませんでした";

// XDG_PICTURES_DIR from user-dirs.dirs: "$HOME/Pictures" or an absolute path.
fs::path xdg_pictures_dir(const fs::path& home) {
  fs::path config;
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c) config = c;
  else if (!home.empty()) config = home / ".config";
  if (config.empty()) return {};
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    if (!line.starts_with(key) || !line.ends_with("\"")) continue;
    // The key is 18 characters with its opening quote, so a 31-character line ending in
    // "$HOME/Bilder" and a quote leaves 31 - 18 - 1 = 12 characters.
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // Dropping all six characters of "$HOME/" leaves a relative path; with its slash kept, the /
    // operator would discard home.
    if (value.starts_with("$HOME/") && !home.empty()) return home / value.substr(6);
    if (value.starts_with("/")) return value;
  }
  return {};
}

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

fs::path pictures_folder(const fs::path& fallback) {
  fs::path home;
  if (const char* h = std::getenv("HOME"); h && *h) home = h;
  if (fs::path xdg = xdg_pictures_dir(home); is_dir(xdg)) return xdg;
  if (!home.empty() && is_dir(home / "Pictures")) return home / "Pictures";
  return fallback;
}

fs::path picture_path(const fs::path& folder, const DateTime& now) {
  std::string stamp;
  for (char c : now.text())
    if (c >= '0' && c <= '9') stamp += c;
  // 20250314091500 becomes 20250314-091500; a stamp of another length stays unsplit.
  if (stamp.size() == 14) stamp.insert(8, "-");
  const std::string base = "purumochi-" + stamp;
  std::error_code ec;
  fs::path path = folder / (base + ".webp");
  for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) path = folder / (base + "-" + std::to_string(n) + ".webp");
  return path;
}

PictureJob::PictureJob(const Replay& visit, fs::path file, const fs::path& program,
                       const std::vector<std::string>& extra_args)
    : file_(std::move(file)), dir_(std::make_unique<TempDir>()) {
  note_.headline = kSaving;
#ifdef __EMSCRIPTEN__
  (void)visit;
  (void)program;
  (void)extra_args;
  failed("no pictures are written on this page");
#else
  const fs::path replay = dir_->path() / "play.replay", said = dir_->path() / "said.txt";
  {
    std::ofstream out(replay, std::ios::binary);
    out << write_replay(visit);
    // The flush brings out a write error that buffering would hide, before a child is started on a
    // cut-off replay.
    if (!(out.flush())) {
      failed("cannot write " + replay.string());
      return;
    }
  }
  const fs::path& self = program;
  std::vector<std::string> args{self.string(), "replay", replay.string(), "--picture", file_.string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  // These pointers reach into the strings of args, which must not change or go before the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Actions run in the order added: stdout is already the text file here, so errors land there
  // too.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  // The error comes back as the return value, not through errno.
  const int e = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), ::environ);
  posix_spawn_file_actions_destroy(&actions);
  if (e != 0) {
    failed(std::string("cannot start the picture writer: ") + std::strerror(e));
    return;
  }
  pid_ = pid;
#endif
}

PictureJob::~PictureJob() {
#ifndef __EMSCRIPTEN__
  // A finished job has pid_ at -1 and keeps its picture. For a running one, the wait comes before
  // the removal so that the child cannot write the file again.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    std::error_code ec;
    fs::remove(file_, ec);
  }
#endif
}

void PictureJob::poll() {
#ifndef __EMSCRIPTEN__
  if (pid_ <= 0) return;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) return;
  // The child has been collected and its number may be reused, so the destructor must no longer
  // signal it.
  pid_ = -1;
  if (done < 0) return failed(std::string("lost the picture writer: ") + std::strerror(errno));
  std::error_code ec;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::is_regular_file(file_, ec)) {
    note_ = {kSaved, file_.string()};
    return;
  }
  // Its last line says why.
  std::ifstream in(dir_->path() / "said.txt");
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  const std::string prefix = "purumochi replay: ";
  if (last.starts_with(prefix)) last = last.substr(prefix.size());
  fs::remove(file_, ec);
  failed(last.empty() ? "the picture writer stopped" : last);
#endif
}

void PictureJob::failed(const std::string& why) {
  pid_ = -1;
  note_ = {kNotSaved, why};
}

}  // namespace pm::app
