// The browser's fetch() as the web transport, with the desktop's error texts. The page's script (web/pre.js,
// Module.purumochiFetch) runs each request and keeps its result by number
// until poll() collects it, so a request never completes inside get() and
// the frame never waits on the network.
#include <emscripten.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/web_transport.h"

namespace pm {

namespace {

EM_JS(int, pm_fetch_start, (const char* method, const char* url, const char* headers, const char* body, int body_size,
                            int total_ms, int low_speed_bytes, int low_speed_seconds, int max_bytes), {
  return Module.purumochiFetch.start(UTF8ToString(method), UTF8ToString(url), UTF8ToString(headers),
                                     HEAPU8.slice(body, body + body_size), total_ms, low_speed_bytes,
                                     low_speed_seconds, max_bytes);
});
// -1 while running; otherwise the body's length.
EM_JS(int, pm_fetch_body_length, (int id), {
  const r = Module.purumochiFetch.results.get(id);
  return r ? r.body.length : -1;
});
// Copies the finished request's error text and body out, forgets it and
// returns its HTTP status (0 when no reply came).
EM_JS(int, pm_fetch_take, (int id, char* error, int error_size, char* body), {
  const r = Module.purumochiFetch.results.get(id);
  stringToUTF8(r.error, error, error_size);
  HEAPU8.set(r.body, body);
  Module.purumochiFetch.results.delete(id);
  return r.status;
});
EM_JS(void, pm_fetch_cancel, (int id), { Module.purumochiFetch.cancel(id); });

int clamp_int(long v) { return v > 0x7fffffff ? 0x7fffffff : static_cast<int>(v); }

class FetchTransport : public WebTransport {
 public:
  explicit FetchTransport(WebLimits limits) : limits_(limits) {}

  ~FetchTransport() override {
    for (auto& [id, request] : running_) {
      pm_fetch_cancel(id);
      request->complete("the web transport was closed", "");
    }
  }

  std::shared_ptr<WebRequest> get(const std::string& url) override {
    WebCall call;
    call.url = url;
    return send(std::move(call));
  }

  std::shared_ptr<WebRequest> send(WebCall call) override {
    auto request = std::make_shared<WebRequest>(call.url);
    if (std::string refusal = scheme_refusal(call.url); !refusal.empty()) {
      refused_.push_back({request, std::move(refusal)});
      return request;
    }
    std::string headers;
    for (const std::string& h : call.headers) headers += h + "\n";
    const int id = pm_fetch_start(call.method.c_str(), call.url.c_str(), headers.c_str(), call.body.data(),
                                  static_cast<int>(call.body.size()), clamp_int(limits_.total_timeout_ms),
                                  clamp_int(limits_.low_speed_bytes), clamp_int(limits_.low_speed_seconds),
                                  clamp_int(static_cast<long>(limits_.max_body_bytes)));
    running_.emplace(id, request);
    return request;
  }

  void poll() override {
    for (auto& [request, error] : refused_) request->complete(std::move(error), "");
    refused_.clear();
    for (auto it = running_.begin(); it != running_.end();) {
      const int length = pm_fetch_body_length(it->first);
      if (length < 0) {
        ++it;
        continue;
      }
      char error[512];
      std::string body(static_cast<std::size_t>(length), '\0');
      const int status = pm_fetch_take(it->first, error, sizeof error, body.data());
      it->second->complete(error, std::move(body), status);
      it = running_.erase(it);
    }
  }

 private:
  const WebLimits limits_;
  std::map<int, std::shared_ptr<WebRequest>> running_;
  std::vector<std::pair<std::shared_ptr<WebRequest>, std::string>> refused_;
};

}  // namespace

std::unique_ptr<WebTransport> make_web_transport(WebLimits limits) {
  return std::make_unique<FetchTransport>(limits);
}

}  // namespace pm
