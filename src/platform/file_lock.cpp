/*
 * Takes flock locks through a descriptor that the FileLock owns until it is destroyed. Both ways
 * in open the file first, then lock it; a descriptor whose lock fails is closed before returning.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pm {

namespace {
int open_lock_file(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // O_CLOEXEC keeps programs started by exec from inheriting the descriptor, which would keep the
  // lock held.
  return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

Refusal failure(const std::filesystem::path& file) { return {file.string() + ": " + std::strerror(errno)}; }

int lock(int fd, int how) {
  int r;
  do r = ::flock(fd, how);
  while (r != 0 && errno == EINTR);
  return r;
}
}  // namespace

Result<FileLock> FileLock::shared(const std::filesystem::path& file) {
  const int fd = open_lock_file(file);
  if (fd < 0) return failure(file);
  if (lock(fd, LOCK_SH) != 0) {
    // Built before close(), which may overwrite errno.
    Refusal refused = failure(file);
    ::close(fd);
    return refused;
  }
  return FileLock(fd);
}

Result<std::optional<FileLock>> FileLock::try_exclusive(const std::filesystem::path& file) {
  const int fd = open_lock_file(file);
  if (fd < 0) return failure(file);
  if (lock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another holder, which becomes nullopt; other errors are refused.
    const bool held = errno == EWOULDBLOCK;
    Refusal refused = failure(file);
    ::close(fd);
    if (held) return std::optional<FileLock>();
    return refused;
  }
  return std::optional<FileLock>(FileLock(fd));
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pm
