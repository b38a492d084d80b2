// Finds where one HTTP/1.1 request ends in the bytes a connection has sent,
// before anything else reads it: the head up to its blank line, then a body
// by Content-Length or in chunks. Limits hold while reading, so a body over
// the limit is refused as soon as its size (or the size of its chunks so far)
// says so, never after buffering it.
//
// A complete request is handed on in one framing only: the head without
// Transfer-Encoding, Content-Length and Expect, then one Content-Length and
// the decoded body.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pm::server {

struct FramerLimits {
  std::size_t max_head_bytes = 16 * 1024;  // request line, headers and any chunked trailer
  std::size_t max_body_bytes = 16 * 1024;
  // A score submit carries the replays of the player's wins: it may be larger.
  std::size_t max_submit_bytes = 64 * 1024;
};

// Whether a request to `target` (path and query) is a score submit, which
// may carry up to max_submit_bytes.
bool is_score_submit(std::string_view method, std::string_view target);
// The body limit of a request.
std::size_t body_limit(const FramerLimits& limits, std::string_view method, std::string_view target);

enum class Framing {
  more,            // nothing complete yet
  complete,        // `request` holds one request
  too_large,       // the body is over the limit: `request` holds the head, announcing limit + 1 bytes
  head_too_large,  // 431
  bad,             // 400: not a request we can frame
  unsupported,     // 501: a transfer coding other than chunked
};

class RequestFramer {
 public:
  explicit RequestFramer(FramerLimits limits) : limits_(limits) {}

  // Takes what it can from the front of `in` (the rest stays for the next
  // request on the connection) and says where the request stands.
  Framing feed(std::string& in);

  // After `complete` or `too_large`.
  const std::string& request() const { return request_; }
  // The client waits for "100 Continue" before it sends the body; true once,
  // as soon as the head is read and the body may come.
  bool take_continue() {
    const bool c = send_continue_;
    send_continue_ = false;
    return c;
  }
  // Whether the head is read and the body is on its way.
  bool in_body() const { return state_ != State::head; }
  // Ready for the connection's next request.
  void reset();

 private:
  enum class State { head, length_body, chunk_size, chunk_data, chunk_end, trailer };
  Framing parse_head(std::string& in);
  Framing finish();
  // Moves what has come of the body (or the chunk) into it; true once all has.
  bool take_body(std::string& in);
  // The head alone, announcing one byte more than the limit: the reply says 413.
  Framing over_limit();

  FramerLimits limits_;
  std::size_t body_limit_ = 0;  // of the request being read
  State state_ = State::head;
  std::string head_;  // the head as it will be handed on, without its blank line
  std::string body_;
  std::size_t remaining_ = 0;  // of the body or of the current chunk
  std::size_t trailer_bytes_ = 0;
  bool send_continue_ = false;
  std::string request_;
};

}  // namespace pm::server
