#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pm {

namespace {
int open_lock_file(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) error = file.string() + ": " + std::strerror(errno);
  return fd;
}

int lock(int fd, int how) {
  int r;
  do r = ::flock(fd, how);
  while (r != 0 && errno == EINTR);
  return r;
}
}  // namespace

std::optional<FileLock> FileLock::shared(const std::filesystem::path& file, std::string& error) {
  const int fd = open_lock_file(file, error);
  if (fd < 0) return std::nullopt;
  if (lock(fd, LOCK_SH) != 0) {
    error = file.string() + ": " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  return FileLock(fd);
}

std::optional<FileLock> FileLock::try_exclusive(const std::filesystem::path& file, std::string& error) {
  error.clear();
  const int fd = open_lock_file(file, error);
  if (fd < 0) return std::nullopt;
  if (lock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) error = file.string() + ": " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  return FileLock(fd);
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pm
