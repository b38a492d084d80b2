/*
 * Answers web requests from a canned body or error: a request keeps what was set when it was made
 * and completes on the second poll after it.
 */
#include "device/web.h"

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

std::shared_ptr<WebRequest> ScriptedWeb::get(const std::string& url) {
  auto request = std::make_shared<WebRequest>(url);
  pending_.push_back({request, error_, body_, 2});
  ++made_;
  return request;
}

void ScriptedWeb::poll() {
  std::erase_if(pending_, [](Pending& p) {
    if (--p.polls_left > 0) return false;
    p.request->complete(std::move(p.error), std::move(p.body));
    return true;
  });
}

}  // namespace pm
