// Submits to a board the server checks (replay_queue.h): the replays are
// queued for the verifiers and the reported owned total becomes the claim;
// the reply says where the player stands now, before the new replays are
// verified. Sending the same submit again queues nothing twice.
#include "server/api.h"
#include "server/api_errors.h"
#include "server/board_place.h"
#include "server/database.h"
#include "server/replay_queue.h"

namespace pm::server {

ApiReply Api::submit_checked(const ApiRequest& r, int board, double claimed, const std::vector<std::string>& replays) {
  auto c = db_.lease();
  auto who = caller(*c, r);
  if (!who) return error_reply("unauthorized");
  struct Outcome {
    QueuedReplays queued;
    bool improved = false;
    CheckedTotals totals;
    Rows place;
  };
  Outcome out = in_transaction(*c, [&](Connection& t) {
    Outcome o;
    o.queued = queue_replays(t, board, who->id, replays, settings_.max_queued_replays);
    if (o.queued.too_many) return o;
    o.improved = set_claim(t, board, who->id, claimed);
    o.totals = checked_totals(t, board, who->id);
    o.place = board_place(t, std::to_string(board), std::to_string(who->id));
    return o;
  });
  if (out.queued.too_many) return error_reply("replays_waiting");
  return json_reply(200, {{"board", board},
                          {"best", out.place.number(0, 0)},
                          {"rank", out.place.integer(0, 1)},
                          {"improved", out.improved},
                          {"verified_wins", out.totals.verified_wins},
                          {"waiting", out.totals.waiting},
                          {"queued", out.queued.queued},
                          {"duplicates", out.queued.duplicates}});
}

}  // namespace pm::server
