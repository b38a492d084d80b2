// The headless web transport, on every platform: what the driver and the
// tests use, and what an engine starts with when its host gives it none.
// Every request is answered with a set reply or error two polls after it was
// made; no network is touched.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/web_transport.h"

namespace pm {

// Answers every request made from now on, two polls after it is made, with
// `reply` as its body or with `error`. Until one is set, requests fail with
// "no web reply set".
class ScriptedWeb : public WebTransport {
 public:
  void set_reply(std::string body);
  void set_error(std::string error);
  // The reply's HTTP status (200 by default); outside 2xx it is also an error.
  void set_status(int status) { status_ = status; }
  std::shared_ptr<WebRequest> get(const std::string& url) override;
  std::shared_ptr<WebRequest> send(WebCall call) override;
  void poll() override;
  std::size_t requests_made() const { return made_; }
  const std::vector<WebCall>& calls() const { return calls_; }

 private:
  struct Pending {
    std::shared_ptr<WebRequest> request;
    std::string error;
    std::string body;
    int status;
    int polls_left;
  };
  std::string error_ = "no web reply set";
  std::string body_;
  int status_ = 200;
  std::vector<WebCall> calls_;
  std::vector<Pending> pending_;
  std::size_t made_ = 0;
};

}  // namespace pm
