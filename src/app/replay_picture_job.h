// Saving a play as a moving picture from the result panel: the game's own
// `replay FILE --picture OUT` run in a process of its own, so that the game
// plays on meanwhile and its window's drawing context is never touched. The
// picture goes to the player's pictures folder under a name made of the
// time alone (nothing from outside goes into the path).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/replay.h"
#include "engine/date_time.h"
#include "engine/replay_host.h"

namespace pm::app {

class TempDir;

// The folder saved pictures go to: the desktop's pictures folder
// (XDG_PICTURES_DIR in user-dirs.dirs), else ~/Pictures when there is one,
// else `fallback` (the data directory).
std::filesystem::path pictures_folder(const std::filesystem::path& fallback);
// "purumochi-YYYYMMDD-HHMMSS.webp" in `folder`, "-2", "-3", ... added when
// that name is taken.
std::filesystem::path picture_path(const std::filesystem::path& folder, const DateTime& now);

class PictureJob {
 public:
  // Starts writing the last play of `visit` to `file` by running `program`
  // (this game's executable) with `extra_args` (--resources, --lang) after
  // the command.
  PictureJob(const Replay& visit, std::filesystem::path file, const std::filesystem::path& program,
             const std::vector<std::string>& extra_args);
  // A job still running is stopped and its half-written picture removed.
  ~PictureJob();
  PictureJob(const PictureJob&) = delete;
  PictureJob& operator=(const PictureJob&) = delete;

  // Looks whether the process has ended, without waiting.
  void poll();
  bool running() const { return pid_ > 0; }
  // "画像を保存しています…", then where it went or why it did not.
  PictureNote note() const { return note_; }

 private:
  void failed(const std::string& why);

  std::filesystem::path file_;
  std::unique_ptr<TempDir> dir_;  // the replay handed over, and what the process said
  int pid_ = -1;
  PictureNote note_;
};

}  // namespace pm::app
