/*
 * Queues each request with the outcome in force when it is sent, then counts it down in poll().
 * Changing the reply later leaves pending requests as they were.
 */
#include "platform/scripted_web.h"

#include <utility>

namespace pm {

void ScriptedWeb::set_reply(std::string body) {
  body_ = std::move(body);
  error_.clear();
}

void ScriptedWeb::set_error(std::string error) {
  error_ = std::move(error);
  body_.clear();
}

std::shared_ptr<WebRequest> ScriptedWeb::get(const std::string& url) { return send({"GET", url, {}, ""}); }

std::shared_ptr<WebRequest> ScriptedWeb::send(WebCall call) {
  auto request = std::make_shared<WebRequest>(call.url);
  std::string error = error_;
  // A set error wins and reports status 0; otherwise a status of 404 becomes "HTTP 404" with the
  // body kept.
  int status = error_.empty() ? status_ : 0;
  if (error.empty() && (status < 200 || status > 299)) error = "HTTP " + std::to_string(status);
  pending_.push_back({request, std::move(error), body_, status, 2});
  calls_.push_back(std::move(call));
  ++made_;
  return request;
}

void ScriptedWeb::poll() {
  std::erase_if(pending_, [](Pending& p) {
    // From 2, the first poll leaves 1 and the second completes.
    if (--p.polls_left > 0) return false;
    p.request->complete(std::move(p.error), std::move(p.body), p.status);
    return true;
  });
}

}  // namespace pm
