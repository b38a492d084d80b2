// purumochi-server's configuration: flags, and a config file of the same
// keys (`key = value`, # comments). A flag given on the command line wins
// over the file. Unknown keys, bad values and a key set twice in the file are
// refused with the file and line.
#pragma once

#include <set>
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
  // Verifying players' replays (replay_queue.h); checked boards default to 0.
  std::set<int> checked_boards{0};
  std::string verifier;  // the purumochi-verify program; "" for the one beside this server
  std::string verifier_resources;  // the game's data, when not where the verifier finds it
  int verify_workers = 1;          // 0: this process only queues
  int verify_cpu_per_minute = 10;  // seconds of one player's verifying in any minute
  int verify_cpu_per_replay = 5;
  bool migrate_only = false;
  bool help = false;
  bool version = false;
};

// Reads argv (without the program name). Returns "" or what is wrong.
std::string parse_server_args(const std::vector<std::string>& args, ServerConfig& out);

std::string server_usage();
std::string server_version();

}  // namespace pm::server
