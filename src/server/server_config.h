// purumochi-server's configuration: flags, and a config file of the same
// keys (`key = value`, # comments). A flag given on the command line wins
// over the file. Unknown keys, bad values and a key set twice in the file are
// refused with the file and line.
#pragma once

#include <string>
#include <vector>

#include "server/api.h"
#include "server/http_front.h"

namespace pm::server {

struct ServerConfig {
  FrontSettings front;
  ApiSettings api;
  std::string database = "dbname=purumochi";  // a libpq connection string
  int db_pool = 16;
  std::string access_log = "-";  // a file, or "-" for standard output
  bool migrate_only = false;
  bool help = false;
  bool version = false;
};

// Reads argv (without the program name). Returns "" or what is wrong.
std::string parse_server_args(const std::vector<std::string>& args, ServerConfig& out);

std::string server_usage();
std::string server_version();

}  // namespace pm::server
