// Temporary directories and stand-in desktop programs for tests of the code
// that starts helper programs: a stand-in records the arguments it was given,
// one a line, so a test can read back exactly what reached it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace pm_test {

namespace fs = std::filesystem;

// A fresh directory under the test temp dir, removed with everything in it.
class TempDir {
 public:
  explicit TempDir(const std::string& stem) {
    std::string pattern = (fs::path(::testing::TempDir()) / (stem + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// PATH set to `dir` alone while this lives.
class PathOverride {
 public:
  explicit PathOverride(const fs::path& dir) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", dir.c_str(), 1);
  }
  ~PathOverride() {
    if (old_)
      ::setenv("PATH", old_->c_str(), 1);
    else
      ::unsetenv("PATH");
  }
  PathOverride(const PathOverride&) = delete;
  PathOverride& operator=(const PathOverride&) = delete;

 private:
  std::optional<std::string> old_;
};

// Writes `bin/name`, a program that records its arguments into `out` (one a
// line) and then exits. Runs with only absolute paths, so PATH may be `bin`.
inline void write_recorder(const fs::path& bin, const std::string& name, const fs::path& out) {
  fs::create_directories(bin);
  const fs::path program = bin / name;
  write_bytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.string() +
                           ".part' && /bin/mv '" + out.string() + ".part' '" + out.string() + "'\n");
  ::chmod(program.c_str(), 0755);
}

// Detached programs finish in their own time: wait (up to a generous limit)
// for the file they write, and return its bytes ("" if it never came).
inline std::string wait_for_file(const fs::path& file) {
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(file)) return read_bytes(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "no file " << file << " after 10 s";
  return "";
}

}  // namespace pm_test
