/*
 * Builds the review flow, ad network, accounts and leaderboard that an engine runs with.
 * add_backends only stores a factory in the setup; the work happens when that factory is called
 * with a live engine, whose config decides between remote and local accounts and leaderboard. The
 * pieces reach back into the engine through callbacks for time, logging and dialogs, so the engine
 * must outlive them.
 */
#include "app/backends_setup.h"

#include <cmath>
#include <string>

#include "backends/accounts.h"
#include "backends/ad_network.h"
#include "backends/leaderboard.h"
#include "backends/remote_backends.h"
#include "backends/review_flow.h"
#include "platform/device.h"
#include "engine/text_format.h"
#include "ui/ranking_panel.h"
#include "ui/review_dialog.h"

namespace pm::app {

namespace {

// A numeric setting within [lo, hi]. One from a config file that is not is
// refused (a ConfigError naming its line); one set in code is logged and the
// default used.
double config_number(Engine& engine, const char* key, double fallback, double lo, double hi) {
  // For example, ad_fill_rate = '1.5' parses but exceeds 1: with an origin in a config file it
  // throws, with an empty origin it is logged and 1 is used.
  const Config& config = engine.config();
  const std::string& text = config.get(key);
  if (auto v = parse_float(text); v && std::isfinite(*v) && *v >= lo && *v <= hi) return *v;
  const std::string problem = std::string(key) + " = '" + text + "' is not a number from " +
                              format_number(static_cast<float>(lo)) + " to " + format_number(static_cast<float>(hi));
  if (std::string where = config.origin(key); !where.empty()) throw ConfigError(where + ": " + problem);
  engine.log().write("setting " + problem + "; using " + format_number(static_cast<float>(fallback)));
  return fallback;
}

EngineServices build_backends(Engine& engine, const EngineSetup& setup, bool complete_when_done) {
  // An empty data_dir must stay an empty path; joining it with the file name would give a relative
  // path in the working directory.
  auto in_data_dir = [&](const char* file) {
    return setup.data_dir.empty() ? std::filesystem::path() : setup.data_dir / file;
  };
  auto log = [&engine](const std::string& line) { engine.log().write(line); };
  auto show_ranking = [&engine](int board) { show_ranking_panel(engine, board); };

  ReviewFlowSetup review_setup;
  review_setup.store_reachable = [&engine] { return engine.reachability() != Reachability::not_reachable; };
  review_setup.show_dialog = [&engine](std::string& error) { return show_review_dialog(engine, error); };
  review_setup.log = log;
  auto review = std::make_unique<ReviewFlow>(std::move(review_setup));
  std::unique_ptr<Leaderboard> leaderboard;
  std::unique_ptr<AccountBackend> accounts;
  const std::string& backend = engine.config().get("backend_address");
  const bool remote_backend = is_remote_address(backend);
  // Only the local leaderboard is made here. The remote one comes out of the same call as the
  // remote accounts, further down, so the pointer stays null until then.
  if (!remote_backend)
    leaderboard = std::make_unique<LocalLeaderboard>(
        in_data_dir("leaderboard.json"), &engine.log(), [&engine] { return engine.local_time(); }, show_ranking);

  AdNetworkSetup ad_setup;
  ad_setup.load_latency = config_number(engine, "ad_load_latency", 1, 0, 600);
  ad_setup.fill_rate = config_number(engine, "ad_fill_rate", 1, 0, 1);
  // The XOR gives the ad network a different seed from the engine's own, yet the same one whenever
  // setup.seed is the same.
  ad_setup.seed = setup.seed ^ 0xad5eedad5eedull;
  ad_setup.clock = [&engine] { return engine.time(); };
  auto ads = std::make_unique<AdNetwork>(std::move(ad_setup));

  if (remote_backend) {
    RemoteSetup remote;
    remote.address = backend;
    remote.web = &engine.web();
    remote.store = &engine.store();
    remote.log = log;
    remote.clock = [&engine] { return engine.time(); };
    remote.show_ranking = show_ranking;
    RemoteBackends backends = make_remote_backends(std::move(remote));
    accounts = std::move(backends.accounts);
    leaderboard = std::move(backends.leaderboard);
  } else {
    LocalAccountsSetup local;
    local.file = in_data_dir("accounts.sqlite3");
    local.address = backend;
    local.app_key = engine.config().get("backend_app_key");
    local.client_key = engine.config().get("backend_client_key");
    local.clock = [&engine] { return engine.local_time(); };
    // The flag is inverted: completing when the work is done means not waiting for the next poll.
    local.complete_on_next_poll = !complete_when_done;
    local.log = log;
    accounts = make_local_accounts(std::move(local));
  }

  // Adopted in the order the engine polls them.
  EngineServices services;
  services.review = services.adopt(std::move(review));
  services.ads = services.adopt(std::move(ads));
  services.accounts = services.adopt(std::move(accounts));
  services.leaderboard = services.adopt(std::move(leaderboard));
  return services;
}

}  // namespace

void add_backends(EngineSetup& setup, bool accounts_complete_when_done) {
  // The flag is captured by value because the factory runs after this function has returned. The
  // data directory and seed are read from `given`, the setup passed at that time.
  setup.services = [accounts_complete_when_done](Engine& engine, const EngineSetup& given) {
    return build_backends(engine, given, accounts_complete_when_done);
  };
}

}  // namespace pm::app
