#pragma once

#include <stdexcept>

namespace pm {

// A file the game keeps in SQLite (the settings store, the accounts) could
// not be used: not a database, locked, unreadable, a statement that failed.
// The message names the file; the file is left as it was.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pm
