#include "server/migrations.h"

#include <stdexcept>

#include "server/database.h"

namespace pm::server {

namespace {

// One step per entry, applied in order, each in its own transaction. Never
// edit a step that has shipped; add the next one.
constexpr const char* kSteps[] = {
    // 1: accounts, sessions, log-in limits, boards.
    R"sql(
CREATE TABLE accounts (
  id            bigserial PRIMARY KEY,
  name          text NOT NULL,           -- as the player wrote it
  name_key      text NOT NULL UNIQUE,    -- NFKC case-folded: what makes a name taken
  password_hash text NOT NULL,           -- Argon2id, libsodium's string form
  created_at    timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE sessions (
  token_hash  text PRIMARY KEY,          -- SHA-256 of the token, hex; the token itself is never stored
  account_id  bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at  timestamptz NOT NULL DEFAULT now(),
  expires_at  timestamptz NOT NULL
);
CREATE INDEX sessions_by_account ON sessions (account_id);
CREATE INDEX sessions_by_expiry ON sessions (expires_at);
-- Failed log-ins by name key, whether or not the account exists, so that a
-- lock-out says nothing about which names are taken.
CREATE TABLE login_failures (
  name_key text NOT NULL,
  at       timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX login_failures_by_key ON login_failures (name_key, at);
CREATE TABLE login_locks (
  name_key     text PRIMARY KEY,
  locked_until timestamptz NOT NULL
);
-- Log-in and sign-up attempts per client address and minute.
CREATE TABLE address_hits (
  address      text NOT NULL,
  window_start timestamptz NOT NULL,
  hits         integer NOT NULL,
  PRIMARY KEY (address, window_start)
);
-- Who reached a score first: a sequence is ordered across every process.
CREATE SEQUENCE score_order;
CREATE TABLE scores (
  board         integer NOT NULL,
  account_id    bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  score         double precision NOT NULL,
  reached_at    timestamptz NOT NULL DEFAULT now(),
  reached_order bigint NOT NULL DEFAULT nextval('score_order'),
  PRIMARY KEY (board, account_id)
);
CREATE INDEX scores_by_rank ON scores (board, score DESC, reached_order);
)sql",
    // 2: the per-address limit counts the attempts of the last window, one
    // row each. Counters per clock minute let a burst that straddled the end
    // of a minute through twice over. address_hits stays for the servers of
    // schema 1 that are still serving while the processes are replaced one by
    // one; nothing here reads it.
    R"sql(
CREATE TABLE address_attempts (
  address text NOT NULL,
  at      timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX address_attempts_by_address ON address_attempts (address, at);
)sql",
    // 3: failed log-ins count per name and client address, and lock only
    // that pair, so nobody can lock a name for others. login_locks stays for
    // the servers of schema 2 still serving; nothing here reads it.
    R"sql(
ALTER TABLE login_failures ADD COLUMN address text NOT NULL DEFAULT '';
CREATE INDEX login_failures_by_key_address ON login_failures (name_key, address, at);
CREATE TABLE login_address_locks (
  name_key     text NOT NULL,
  address      text NOT NULL,
  locked_until timestamptz NOT NULL,
  PRIMARY KEY (name_key, address)
);
)sql",
    // 4: boards the server checks. A player's place there is the owned-prize
    // total the game reports, but never more than the wins the server has
    // re-simulated from their replays. Replays wait in a queue that any
    // process takes from (FOR UPDATE SKIP LOCKED); a replay is kept once per
    // player (its digest), so one win sent twice counts once.
    R"sql(
CREATE TABLE checked_totals (
  board         integer NOT NULL,
  account_id    bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  verified_wins bigint NOT NULL DEFAULT 0,
  claimed       double precision NOT NULL DEFAULT 0,  -- the owned total the game last reported
  PRIMARY KEY (board, account_id)
);
CREATE TABLE replay_queue (
  id         bigserial PRIMARY KEY,
  board      integer NOT NULL,
  account_id bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  digest     text NOT NULL,              -- SHA-256 of the replay text, hex
  replay     text,                       -- let go once verified
  state      text NOT NULL DEFAULT 'queued' CHECK (state IN ('queued', 'verified', 'refused')),
  wins       integer NOT NULL DEFAULT 0,
  reason     text NOT NULL DEFAULT '',   -- why it was refused
  cpu_ms     integer NOT NULL DEFAULT 0, -- what verifying it cost
  queued_at  timestamptz NOT NULL DEFAULT now(),
  done_at    timestamptz,
  done_by    text,                       -- the process that verified it
  UNIQUE (account_id, digest)
);
CREATE INDEX replay_queue_waiting ON replay_queue (id) WHERE state = 'queued';
CREATE INDEX replay_queue_recent ON replay_queue (account_id, done_at) WHERE done_at IS NOT NULL;
)sql",
};

constexpr long long kMigrationLock = 0x70757275;  // "puru": one id for every server process

}  // namespace

int latest_schema_version() { return static_cast<int>(std::size(kSteps)); }

int migrate(Connection& c) {
  c.exec("SELECT pg_advisory_lock($1)", {std::to_string(kMigrationLock)});
  struct Unlock {
    Connection& c;
    ~Unlock() {
      try {
        c.exec("SELECT pg_advisory_unlock($1)", {std::to_string(kMigrationLock)});
      } catch (...) {
      }
    }
  } unlock{c};

  c.exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      " version integer PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())");
  Rows at = c.exec("SELECT coalesce(max(version), 0) FROM schema_migrations");
  int version = static_cast<int>(at.integer(0, 0));
  if (version > latest_schema_version())
    throw std::runtime_error("the database is at schema version " + std::to_string(version) +
                             ", newer than this server's " + std::to_string(latest_schema_version()) +
                             "; run a newer purumochi-server");
  for (; version < latest_schema_version(); ++version) {
    in_transaction(c, [&](Connection& t) {
      t.exec_script(kSteps[version]);
      t.exec("INSERT INTO schema_migrations (version) VALUES ($1)", {std::to_string(version + 1)});
    });
  }
  return version;
}

}  // namespace pm::server
