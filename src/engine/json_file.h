// Small JSON files of player data (the notification schedule, the local
// leaderboard): read once at start, rewritten whole after every change.
//
// A write goes to FILE.tmp, is flushed to the disk and then renamed over FILE,
// so the file always holds either the old or the new contents. A file that
// cannot be used (unreadable, not JSON, or refused by the caller's decoder) is
// reported in one log line and renamed aside to FILE.damaged, so its bytes are
// kept for a person to look at and the owner starts empty. Internal to the
// platform library: callers include nlohmann/json.hpp themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/date_time.h"

namespace pm {

class Log;

// A document whose shape is wrong; the message says where ("scores[3].at: ...").
class JsonShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class JsonLoad {
  loaded,     // decoded without complaint
  missing,    // no file yet: nothing to decode
  set_aside,  // damaged; logged and renamed aside, start empty
  stuck,      // damaged and could not be renamed aside: leave the file alone
};

// What a reader that does not own the file does with a damaged one.
enum class DamagedFile {
  set_aside,  // the owner: rename it aside and start empty
  leave,      // a reader only: report it and leave it where it is (JsonLoad::stuck)
};

// Reads `file` and hands the document to `decode`, which throws
// JsonShapeError (or nlohmann's own errors) when it refuses it. `what` names
// the file's role in log lines ("notification schedule").
JsonLoad load_json_file(const std::filesystem::path& file, std::string_view what, Log* log,
                        const std::function<void(const nlohmann::json&)>& decode,
                        DamagedFile damaged = DamagedFile::set_aside);

// Writes `doc` to `file` atomically, making its directory when needed. False,
// with one log line, when any step fails; the old file is then untouched.
bool write_json_file(const std::filesystem::path& file, std::string_view what, Log* log,
                     const nlohmann::json& doc);

// Field readers for decoders: each throws JsonShapeError naming `where`.
const nlohmann::json& json_member(const nlohmann::json& obj, std::string_view key, const std::string& where);
std::string json_text(const nlohmann::json& obj, std::string_view key, const std::string& where);
std::int64_t json_integer(const nlohmann::json& obj, std::string_view key, const std::string& where,
                          std::int64_t min, std::int64_t max);
bool json_bool(const nlohmann::json& obj, std::string_view key, const std::string& where);
double json_finite(const nlohmann::json& obj, std::string_view key, const std::string& where);
DateTime json_date_time(const nlohmann::json& obj, std::string_view key, const std::string& where);
// The array under `key` (each element checked by the caller).
const nlohmann::json& json_array(const nlohmann::json& obj, std::string_view key, const std::string& where);

// Date-times as stored: "YYYY-MM-DDTHH:MM:SS.ffffff", fraction always written.
std::string date_time_field(const DateTime& t);

}  // namespace pm
