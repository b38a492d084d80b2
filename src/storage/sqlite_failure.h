// What a failing SQLite result means for the player, in plain words, for the
// files the platform keeps in SQLite (the settings store, the accounts).
#pragma once

#include <string>

struct sqlite3;

namespace pm {

// "<file> <what went wrong> (<SQLite's own message>)", e.g. "settings file
// /x/store.sqlite3 is not a settings database (file is not a database)".
// `kind` names what the file should be ("settings database"); `db` may be
// null, and SQLite's text for `code` is used instead of the handle's.
std::string sqlite_failure(const std::string& file, const char* kind, int code, sqlite3* db);

}  // namespace pm
