// The database schema, as numbered steps. A server brings the database up to
// the newest step it knows when it starts; steps already applied are never
// run again, and a database newer than the server is refused. Processes that
// start together take turns on an advisory lock, so each step runs once.
#pragma once

#include <string>

namespace pm::server {

class Connection;

// The newest schema version this server knows.
int latest_schema_version();

// Applies the missing steps; returns the version the database is at. Throws
// DbError, or std::runtime_error when the database is newer than this server.
int migrate(Connection& c);

}  // namespace pm::server
