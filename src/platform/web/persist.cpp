/*
 * Compares the directory's files with those seen at the last call, and asks the page to store them
 * only on a difference.
 */
#include "platform/web/persist.h"

#include <emscripten.h>

#include <map>
#include <string>
#include <system_error>
#include <utility>

namespace pm::browser {

namespace {
EM_JS(void, pm_storage_persist, (), { Module.purumochiStorage.persist(); });

using Snapshot = std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;

Snapshot snapshot(const std::filesystem::path& dir) {
  Snapshot files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Keyed by path, so an added, removed or renamed file also makes the maps differ.
    files[it->path().string()] = {it->file_size(ec), it->last_write_time(ec)};
  }
  return files;
}
}  // namespace

void persist_changes(const std::filesystem::path& dir) {
  // Starts empty, so the first call persists if the directory holds any regular file.
  static Snapshot last;
  Snapshot now = snapshot(dir);
  if (now == last) return;
  last = std::move(now);
  pm_storage_persist();
}

}  // namespace pm::browser
