/*
 * Loads and saves JSON documents. Loading reads the bytes, parses them and runs the caller's
 * decoder; a failure in any of these leaves its reason in one string and ends in a shared path
 * that leaves the file or renames it. Saving builds the full text first, then writes, syncs and
 * renames a temporary file. The json_ readers are meant for use inside a decoder: what they throw
 * is caught by load_json_file and becomes the reason in its log line.
 */
#include "engine/json_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/log.h"

namespace pm {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void log_line(Log* log, const std::string& line) {
  // A null log silences the reports; results are the same.
  if (log) log->write(line);
}

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string plain_message(const std::exception& e) {
  std::string msg = e.what();
  // Cuts through the first "] ", so "[json.exception.type_error.302] type must be" becomes "type
  // must be". Without that ending the message stays whole.
  if (msg.starts_with("[json.exception.")) {
    if (auto end = msg.find("] "); end != std::string::npos) msg.erase(0, end + 2);
  }
  return msg;
}

// The whole file, or the reason it could not be read.
std::optional<std::string> read_bytes(const fs::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal arrived before any data did; the read is simply repeated.
      if (errno == EINTR) continue;
      // The text is built before close, which may change errno.
      error = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// FILE.damaged, or FILE.damaged.2, .3, ... when an earlier one is still there.
fs::path damaged_name(const fs::path& file) {
  fs::path aside = file;
  aside += ".damaged";
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link counts as a taken name. With
  // FILE.damaged and FILE.damaged.2 present, the result is FILE.damaged.3.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)) && n < 1000; ++n) {
    aside = file;
    aside += ".damaged." + std::to_string(n);
  }
  return aside;
}

// One write may take only part of the bytes, so `done` tracks where the next starts. On false,
// errno still holds the cause for write_json_file to report.
bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; not every file system can, so failure is quiet.
void sync_directory(const fs::path& dir) {
  // A bare file name has an empty parent path, which means the current directory.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// "scores[3]" and "at" give "scores[3].at"; at the top level, where `where` is empty, just "at".
std::string key_path(const std::string& where, std::string_view key) {
  return where.empty() ? std::string(key) : where + "." + std::string(key);
}

}  // namespace

// Only JsonShapeError and nlohmann's exceptions count as damage; anything else `decode` throws
// passes to the caller. A decoder that throws midway gets no rollback, so it should fill a local
// value and commit it last.
JsonLoad load_json_file(const fs::path& file, std::string_view what, Log* log,
                        const std::function<void(const json&)>& decode, DamagedFile damaged) {
  std::error_code ec;
  // A dangling link is not "missing": it goes on, fails to open and is reported.
  if (!fs::exists(fs::symlink_status(file, ec))) return JsonLoad::missing;

  std::string problem;
  if (auto bytes = read_bytes(file, problem)) {
    std::optional<json> doc;
    // Parsing has its own try block, so only its errors are logged as "is not JSON"; `doc` then
    // stays empty and decoding is skipped.
    try {
      doc = json::parse(*bytes);
    } catch (const json::exception& e) {
      problem = "is not JSON: " + plain_message(e);
    }
    if (doc) {
      try {
        decode(*doc);
        return JsonLoad::loaded;
      } catch (const JsonShapeError& e) {
        problem = e.what();
      } catch (const json::exception& e) {
        problem = plain_message(e);
      }
    }
  }

  if (damaged == DamagedFile::leave) {
    log_line(log, std::string(what) + " " + file.string() + " is damaged (" + problem + "); it is left as it is");
    return JsonLoad::stuck;
  }
  const fs::path aside = damaged_name(file);
  fs::rename(file, aside, ec);
  if (ec) {
    // Writing now would replace bytes nobody has looked at: leave the file be.
    log_line(log, std::string(what) + " " + file.string() + " is damaged (" + problem +
                      ") and could not be moved aside (" + ec.message() + "); it is left as it is and not written");
    return JsonLoad::stuck;
  }
  log_line(log, std::string(what) + " " + file.string() + " is damaged (" + problem + "); kept as " +
                    aside.string() + ", starting empty");
  // The original name is now free, so the owner's next save creates a new file.
  return JsonLoad::set_aside;
}

bool write_json_file(const fs::path& file, std::string_view what, Log* log, const json& doc) {
  // Logs the step and returns false, so each error path can end in one statement.
  auto fail = [&](const std::string& step) {
    log_line(log, "could not write " + std::string(what) + " " + file.string() + ": " + step);
    return false;
  };

  const fs::path dir = file.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("folder " + dir.string() + " could not be made (" + ec.message() + ")");
  }

  // Texts that are not UTF-8 are written with replacement characters rather
  // than making the whole save fail.
  const std::string bytes = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

  // The temporary file sits beside the target because rename cannot cross file systems. One left
  // by an interrupted save is truncated and reused.
  fs::path tmp = file;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::string("cannot create ") + tmp.string() + " (" + std::strerror(errno) + ")");
  // The data must reach the disk before the rename; otherwise a crash could leave the real name on
  // an incomplete file.
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) {
    // Saved first, since close and unlink may overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(std::string("cannot write ") + tmp.string() + " (" + std::strerror(err) + ")");
  }
  // Some file systems report a failed write only at close, so this too is checked before the old
  // file is replaced.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return fail(std::string("cannot write ") + tmp.string() + " (" + std::strerror(err) + ")");
  }
  if (std::rename(tmp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return fail(std::string("cannot replace it (") + std::strerror(err) + ")");
  }
  // The new contents are already in place, so a failure here does not change the result.
  sync_directory(dir);
  return true;
}

// The reference points into `obj` and lasts only as long as that document does.
const json& json_member(const json& obj, std::string_view key, const std::string& where) {
  if (!obj.is_object()) throw JsonShapeError((where.empty() ? "the document" : where) + " is not an object");
  auto it = obj.find(key);
  if (it == obj.end()) throw JsonShapeError(key_path(where, key) + " is missing");
  return *it;
}

std::string json_text(const json& obj, std::string_view key, const std::string& where) {
  const json& v = json_member(obj, key, where);
  if (!v.is_string()) throw JsonShapeError(key_path(where, key) + " is not a text");
  return v.get<std::string>();
}

// Both bounds are inclusive. The unsigned check comes before the conversion: 18446744073709551615
// would turn into -1 and could pass a range that includes it. A value written 3.0 is a float to
// the parser and is refused.
std::int64_t json_integer(const json& obj, std::string_view key, const std::string& where, std::int64_t min,
                          std::int64_t max) {
  const json& v = json_member(obj, key, where);
  // An unsigned value beyond int64 is out of range whatever `max` is.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
    throw JsonShapeError(key_path(where, key) + " is out of range");
  if (!v.is_number_integer()) throw JsonShapeError(key_path(where, key) + " is not a whole number");
  const auto n = v.get<std::int64_t>();
  if (n < min || n > max) throw JsonShapeError(key_path(where, key) + " is out of range");
  return n;
}

// Takes only the JSON literals; 0, 1 and "true" are refused.
bool json_bool(const json& obj, std::string_view key, const std::string& where) {
  const json& v = json_member(obj, key, where);
  if (!v.is_boolean()) throw JsonShapeError(key_path(where, key) + " is not true or false");
  return v.get<bool>();
}

double json_finite(const json& obj, std::string_view key, const std::string& where) {
  const json& v = json_member(obj, key, where);
  // Whole numbers pass too: 3 is read as 3.0.
  if (!v.is_number()) throw JsonShapeError(key_path(where, key) + " is not a number");
  const double d = v.get<double>();
  // The parser turns a literal beyond double's range into infinity.
  if (!std::isfinite(d)) throw JsonShapeError(key_path(where, key) + " is not a finite number");
  return d;
}

DateTime json_date_time(const json& obj, std::string_view key, const std::string& where) {
  const std::string text = json_text(obj, key, where);
  auto t = parse_date_time(text);
  if (!t) throw JsonShapeError(key_path(where, key) + " is not a date-time ('" + text + "')");
  return *t;
}

const json& json_array(const json& obj, std::string_view key, const std::string& where) {
  const json& v = json_member(obj, key, where);
  if (!v.is_array()) throw JsonShapeError(key_path(where, key) + " is not a list");
  return v;
}

// The fraction is padded to six digits, so 5 microseconds are written as ".000005" and not ".5".
std::string date_time_field(const DateTime& t) {
  const CivilTime c = t.civil();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%06d", c.year, c.month, c.day, c.hour, c.minute,
                c.second, c.micro);
  return buf;
}

}  // namespace pm
