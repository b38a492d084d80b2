// purumochi-server: brings the database schema up to date, then serves the
// API until SIGINT or SIGTERM. Expired sessions and old counters are swept
// once a minute; any number of processes may share one database.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "server/api.h"
#include "server/database.h"
#include "server/http_front.h"
#include "server/migrations.h"
#include "server/replay_queue.h"
#include "server/server_config.h"

namespace {

// The handler only sets this flag, because little else is allowed inside a signal handler; the
// loop at the end of main polls it and does the real shutdown.
volatile std::sig_atomic_t g_stop = 0;

// A program installed in the same directory as this one.
std::string beside_this_program(const std::string& name) {
  // With an error code the lookup does not throw. From /opt/pm/purumochi-server the result is
  // /opt/pm/ plus the name; if the link cannot be read, the bare name is returned, which is then
  // looked up in the working directory, not along PATH.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? name : (self.parent_path() / name).string();
}

extern "C" void on_signal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  using namespace pm::server;
  ServerConfig config;
  std::string error = parse_server_args(std::vector<std::string>(argv + 1, argv + argc), config);
  if (!error.empty()) {
    std::cerr << "purumochi-server: " << error << "\nsee 'purumochi-server --help'\n";
    return 2;
  }
  if (config.help) {
    std::cout << server_usage();
    return 0;
  }
  if (config.version) {
    std::cout << server_version() << "\n";
    return 0;
  }

  // Like every setting, a verifier that cannot run stops the start before
  // the database is touched.
  const std::string verifier = config.verifier.empty() ? beside_this_program("purumochi-verify") : config.verifier;
  // Workers run here only if there are boards to check and the process goes on to serve; a run
  // that only migrates needs no verifier.
  const bool verifying = config.verify_workers > 0 && !config.checked_boards.empty() && !config.migrate_only;
  if (verifying && ::access(verifier.c_str(), X_OK) != 0) {
    std::cerr << "purumochi-server: cannot run the replay verifier " << verifier << ": " << std::strerror(errno)
              << " (give --verifier FILE, or --verify-workers 0 to leave verifying to other processes)\n";
    return 1;
  }

  // A worker keeps its leased connection for the whole transaction in which a replay is verified.
  // With a pool of 8, 8 workers could leave requests waiting for a connection, while 7 leave one
  // free.
  if (verifying && config.verify_workers >= config.db_pool) {
    std::cerr << "purumochi-server: --verify-workers " << config.verify_workers << " would hold every one of the "
              << config.db_pool << " database connections (--db-pool) while verifying; leave some for requests\n";
    return 2;
  }

  std::mutex log_mutex;
  std::ofstream log_file;
  std::ostream* access = &std::cout;
  if (config.access_log != "-") {
    log_file.open(config.access_log, std::ios::app);
    if (!log_file) {
      std::cerr << "purumochi-server: cannot open the access log " << config.access_log << "\n";
      return 1;
    }
    access = &log_file;
  }
  // Requests are served at once on several threads, so the lock keeps each line whole. The lambda
  // refers to locals declared outside the try block, which therefore outlive the front that calls
  // it.
  config.front.access_log = [&](const std::string& line) {
    std::lock_guard lock(log_mutex);
    *access << line << '\n' << std::flush;
  };
  config.front.warn = [](const std::string& line) { std::cerr << "purumochi-server: " << line << std::endl; };

  try {
    Database db(config.database, static_cast<std::size_t>(config.db_pool));
    // The settings that can still be wrong (the time zone, the certificate,
    // the port) are tried before the schema is touched: a server that cannot
    // serve leaves the database as it found it.
    config.api.checked_boards = config.checked_boards;
    Api api(db, config.api);
    // Declared after db and api, so it is destroyed before them, also when an exception unwinds.
    // Constructing it binds the port, but nothing is served until start().
    std::optional<HttpFront> front;
    if (!config.migrate_only) front.emplace(api, config.front);
    {
      // The inner scope ends the lease before serving starts, so the migration does not keep a
      // connection out of the pool.
      auto c = db.lease();
      const int version = migrate(*c);
      std::cerr << "purumochi-server: database schema at version " << version << std::endl;
    }
    // The front is empty in this mode, so this return must come before the first use of it below.
    if (config.migrate_only) return 0;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    std::optional<VerifyWorkers> workers;
    if (verifying) {
      QueueSettings queue;
      queue.cpu_per_minute = std::chrono::seconds(config.verify_cpu_per_minute);
      queue.worker_name = "pid " + std::to_string(::getpid());
      queue.log = [](const std::string& line) { std::cerr << "purumochi-server: " << line << std::endl; };
      auto program = std::make_shared<ProcessVerifier>(verifier, std::chrono::seconds(config.verify_cpu_per_replay),
                                                       config.verifier_resources);
      // The threads start inside this constructor and share the one verifier, so the schema must
      // already be up to date.
      workers.emplace(db, std::move(program), queue, config.verify_workers);
      std::cerr << "purumochi-server: verifying replays with " << verifier << " (" << config.verify_workers
                << " at once)" << std::endl;
    } else if (!config.checked_boards.empty()) {
      std::cerr << "purumochi-server: replays are queued here and verified by other processes" << std::endl;
    }
    front->start();
    std::cerr << "purumochi-server: serving " << front->base_url() << " (date endpoint " << front->base_url()
              << "/test.php, time zone " << config.api.time_zone << ")" << std::endl;
    int ticks = 0;
    while (!g_stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // 600 sleeps of 100 ms make about a minute, so the first sweep comes a minute after the
      // start. The short sleep also bounds how long a stop signal goes unnoticed.
      if (++ticks % 600 == 0) {
        // Caught here so that a failed sweep does not reach the outer handler and end the server;
        // the next one is tried a minute later.
        try {
          api.sweep();
        } catch (const std::exception& e) {
          std::cerr << "purumochi-server: sweep failed: " << e.what() << std::endl;
        }
      }
    }
    front->stop();
    // Joins the workers, each of which first finishes the replay it has in hand, so stopping can
    // take as long as one verification.
    workers.reset();
    std::cerr << "purumochi-server: stopped" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "purumochi-server: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
