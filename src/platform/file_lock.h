// An advisory lock on a file (flock): the running game holds the data
// directory's lock shared, `notifications --deliver-due` exclusively and only
// when free, so reminders are delivered by one of them and never twice.
#pragma once

#include <filesystem>
#include <optional>

#include "base/result.h"

namespace pm {

class FileLock {
 public:
  // Waits for a shared lock on `file` (made when missing). Refused when the
  // file cannot be opened or locked.
  static Result<FileLock> shared(const std::filesystem::path& file);
  // The exclusive lock if nobody holds the lock now, nullopt when someone
  // does; refused when the file cannot be opened.
  static Result<std::optional<FileLock>> try_exclusive(const std::filesystem::path& file);

  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace pm
