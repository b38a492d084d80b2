// The libcurl transport. One worker thread owns a curl multi handle and every
// easy handle; the main thread only queues URLs (get) and collects finished
// results (poll), both under one mutex, so neither ever waits on the network.
// The worker sleeps in curl_multi_poll, which get() and the destructor cut
// short with curl_multi_wakeup: a new request starts at once, and closing the
// transport drops what is in flight without waiting out any timeout.
//
// WebRequest objects stay on the main thread: the worker knows requests only
// by number, and poll() hands each result to its request.
#include "platform/web_transport.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pm {

namespace {

constexpr long kMaxRedirects = 3;

// Once a process, before the first handle; a failure is reported by every request.
CURLcode global_init() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code;
}

struct Result {
  std::uint64_t id;
  std::string error;
  std::string body;
  int status = 0;
};

// One transfer, owned by the worker.
struct Transfer {
  std::uint64_t id = 0;
  std::string url;
  curl_slist* headers = nullptr;  // freed with the transfer
  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
  }
  std::size_t max_body = 0;
  std::string body;
  bool too_long = false;
  std::size_t max_header = 0, header_bytes = 0;
  bool header_too_long = false;
  bool body_started = false;
  char error_text[CURL_ERROR_SIZE] = {};
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  t->body_started = true;
  if (t->body.size() + n > t->max_body) {
    t->too_long = true;
    return 0;  // short: curl stops with a write error
  }
  t->body.append(data, n);
  return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  (void)data;
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  t->header_bytes += n;
  if (t->header_bytes > t->max_header) {
    t->header_too_long = true;
    return 0;  // short: curl stops with a write error
  }
  return n;
}

class CurlTransport : public WebTransport {
 public:
  explicit CurlTransport(WebLimits limits) : limits_(limits) {
    const CURLcode init = global_init();
    if (init != CURLE_OK) {
      broken_ = std::string("libcurl could not start: ") + curl_easy_strerror(init);
      return;
    }
    multi_ = curl_multi_init();
    if (!multi_) {
      broken_ = "libcurl could not start";
      return;
    }
    worker_ = std::thread([this] { run(); });
  }

  ~CurlTransport() override {
    if (worker_.joinable()) {
      stopping_ = true;
      curl_multi_wakeup(multi_);
      worker_.join();
    }
    if (multi_) curl_multi_cleanup(multi_);
    // Whoever still waits on a request learns that it will not come.
    for (auto& [id, request] : waiting_) request->complete("the web transport was closed", "");
  }

  std::shared_ptr<WebRequest> get(const std::string& url) override { return send({"GET", url, {}, ""}); }

  std::shared_ptr<WebRequest> send(WebCall call) override {
    const std::string url = call.url;
    auto request = std::make_shared<WebRequest>(url);
    const std::uint64_t id = next_id_++;
    waiting_.emplace(id, request);
    std::string refusal = broken_;
    if (refusal.empty()) refusal = scheme_refusal(url);
    std::lock_guard lock(mutex_);
    if (!refusal.empty()) {
      results_.push_back({id, std::move(refusal), ""});
    } else {
      queued_.push_back({id, std::move(call)});
      curl_multi_wakeup(multi_);
    }
    return request;
  }

  void poll() override {
    std::vector<Result> done;
    {
      std::lock_guard lock(mutex_);
      done.swap(results_);
    }
    for (auto& r : done) {
      auto it = waiting_.find(r.id);
      if (it == waiting_.end()) continue;
      it->second->complete(std::move(r.error), std::move(r.body), r.status);
      waiting_.erase(it);
    }
  }

 private:
  struct Queued {
    std::uint64_t id;
    WebCall call;
  };

  // Worker thread.
  void run() {
    std::map<CURL*, Transfer> running;
    while (!stopping_) {
      std::vector<Queued> queued;
      {
        std::lock_guard lock(mutex_);
        queued.swap(queued_);
      }
      for (auto& q : queued) start(running, q);
      int still_running = 0;
      curl_multi_perform(multi_, &still_running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        finish(running.at(easy), easy, msg->data.result);
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        running.erase(easy);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, transfer] : running) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
  }

  void start(std::map<CURL*, Transfer>& running, Queued& q) {
    CURL* easy = curl_easy_init();
    if (!easy) {
      deliver({q.id, "libcurl could not make a request for " + q.call.url, ""});
      return;
    }
    Transfer& t = running[easy];
    t.id = q.id;
    t.url = std::move(q.call.url);
    t.max_body = limits_.max_body_bytes;
    t.max_header = limits_.max_header_bytes;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.connect_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits_.total_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits_.low_speed_bytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits_.low_speed_seconds);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error_text);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "purumochi");
    if (q.call.method != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, q.call.method.c_str());  // copied by libcurl
      // The body is copied too, so the call can go; an empty one still sends Content-Length: 0.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(q.call.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, q.call.body.c_str());
    }
    for (const std::string& h : q.call.headers) t.headers = curl_slist_append(t.headers, h.c_str());
    if (t.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      deliver({q.id, "libcurl could not start the request for " + t.url, ""});
      curl_easy_cleanup(easy);
      running.erase(easy);
    }
  }

  void finish(Transfer& t, CURL* easy, CURLcode code) {
    // One header line longer than libcurl holds (100 KiB) never reaches
    // on_header: libcurl gives up on it, before any body, as "Out of memory".
    const bool giant_line = code == CURLE_OUT_OF_MEMORY && !t.body_started;
    if (t.header_too_long || giant_line) {
      deliver({t.id, "the reply's header was too large (more than " + std::to_string(limits_.max_header_bytes) +
                         " bytes)",
               ""});
      return;
    }
    if (t.too_long) {
      deliver({t.id, "the reply was longer than " + std::to_string(limits_.max_body_bytes) + " bytes", ""});
      return;
    }
    if (code != CURLE_OK) {
      std::string error = curl_easy_strerror(code);
      if (t.error_text[0]) error += std::string(": ") + t.error_text;
      deliver({t.id, std::move(error), ""});
      return;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
      deliver({t.id, "HTTP " + std::to_string(status), std::move(t.body), static_cast<int>(status)});
      return;
    }
    deliver({t.id, "", std::move(t.body), static_cast<int>(status)});
  }

  void deliver(Result r) {
    std::lock_guard lock(mutex_);
    results_.push_back(std::move(r));
  }

  const WebLimits limits_;
  std::string broken_;  // why libcurl could not start, if it could not
  CURLM* multi_ = nullptr;
  std::thread worker_;
  std::atomic<bool> stopping_{false};

  std::mutex mutex_;
  std::vector<Queued> queued_;   // guarded: waiting for the worker
  std::vector<Result> results_;  // guarded: waiting for poll()

  // Main thread only.
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::shared_ptr<WebRequest>> waiting_;
};

}  // namespace

std::unique_ptr<WebTransport> make_web_transport(WebLimits limits) {
  return std::make_unique<CurlTransport>(limits);
}

}  // namespace pm
