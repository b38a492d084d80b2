/*
 * Builds one sentence from a file label, a plain-word reason and SQLite's own detail. The reason
 * comes from the system errno first, then from the result code.
 */
#include "storage/sqlite_failure.h"

#include <sqlite3.h>

#include <cerrno>

namespace pm {

namespace {
std::string describe(int code, const char* kind, int system_errno) {
  // SQLite reports a write the disk had no room for as an I/O error.
  if (system_errno == ENOSPC) return "cannot grow: the disk is full";
  if (system_errno == EDQUOT) return "cannot grow: the disk quota is used up";
  // Extended codes carry their primary code in the low byte: 778 & 0xff is 10, SQLITE_IOERR.
  switch (code & 0xff) {
    // The article follows the first letter, testing only for 'a': "an accounts database", "a
    // settings database".
    case SQLITE_NOTADB: return std::string("is not ") + (kind[0] == 'a' ? "an " : "a ") + kind;
    case SQLITE_CORRUPT: return "is damaged";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "is locked by another program";
    case SQLITE_READONLY: return "is read-only";
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return "cannot be opened for reading and writing";
    case SQLITE_FULL: return "cannot grow: the disk is full";
    case SQLITE_IOERR: return "could not be read or written (input/output error)";
    default: return "could not be used";
  }
}
}  // namespace

std::string sqlite_failure(const std::string& file, const char* kind, int code, sqlite3* db) {
  // Without a handle the errno counts as 0, so the code alone decides.
  std::string msg = file + " " + describe(code, kind, db ? sqlite3_system_errno(db) : 0);
  const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  if (detail && *detail) msg += std::string(" (") + detail + ")";
  return msg;
}

}  // namespace pm
