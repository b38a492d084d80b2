/*
 * Cuts one HTTP/1.1 request out of the front of a connection's byte buffer and rebuilds it with a
 * single framing. feed() is a state machine resumed at each call: parse_head() checks and filters
 * the head and picks the state for the body, take_body() moves bytes across as they come, and
 * finish() or over_limit() writes request_. Bytes used are erased from `in`, so progress lives in
 * state_ and remaining_, not in an offset. After a complete request reset() must come before the
 * next feed(), or the old head_ and state_ would carry over.
 */
#include "server/request_framer.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pm::server {

namespace {

// The cast to unsigned char is needed: std::tolower is undefined for a negative char, and header
// bytes may be above 127.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

constexpr std::size_t kMaxChunkLine = 1024;

}  // namespace

bool is_score_submit(std::string_view method, std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  return method == "POST" && path.starts_with("/v1/boards/") && path.ends_with("/scores");
}

// The larger of the two limits, so a max_submit_bytes configured below max_body_bytes never makes
// a submit's limit the smaller one.
std::size_t body_limit(const FramerLimits& limits, std::string_view method, std::string_view target) {
  return is_score_submit(method, target) ? std::max(limits.max_submit_bytes, limits.max_body_bytes)
                                         : limits.max_body_bytes;
}

// Leaves body_limit_ alone, since the next request line sets it before any header can lead to
// over_limit().
void RequestFramer::reset() {
  state_ = State::head;
  head_.clear();
  body_.clear();
  remaining_ = 0;
  trailer_bytes_ = 0;
  send_continue_ = false;
  request_.clear();
}

Framing RequestFramer::parse_head(std::string& in) {
  // Blank lines before a request line are allowed, and skipped.
  while (in.size() >= 2 && in[0] == '\r' && in[1] == '\n') in.erase(0, 2);
  // Until the blank line is here nothing has been put in head_, so a later call can scan the head
  // again from its start.
  const std::size_t end = in.find("\r\n\r\n");
  if (end == std::string::npos) return in.size() > limits_.max_head_bytes ? Framing::head_too_large : Framing::more;
  if (end + 4 > limits_.max_head_bytes) return Framing::head_too_large;
  // Keeps the CRLF of the last header line, so the search for each line's end below finds one.
  const std::string_view head(in.data(), end + 2);

  bool has_length = false, chunked = false, expect_continue = false;
  std::size_t length = 0;
  std::size_t pos = 0;
  for (int line_no = 0; pos < head.size(); ++line_no) {
    const std::size_t eol = head.find("\r\n", pos);
    const std::string_view line = head.substr(pos, eol - pos);
    pos = eol + 2;
    if (line.find('\0') != std::string_view::npos || line.find('\r') != std::string_view::npos ||
        line.find('\n') != std::string_view::npos)
      return Framing::bad;
    if (line_no == 0) {
      // METHOD SP TARGET SP VERSION
      const std::size_t a = line.find(' '), b = line.rfind(' ');
      // a == b means a single blank, so no target. rfind with position 0 tests only the prefix:
      // HTTP/1.0 and HTTP/1.1 both pass.
      if (a == 0 || a == std::string_view::npos || a == b || line.substr(b + 1).rfind("HTTP/1.", 0) != 0)
        return Framing::bad;
      for (char c : line.substr(0, a))
        if (!is_token_char(c)) return Framing::bad;
      body_limit_ = body_limit(limits_, line.substr(0, a), line.substr(a + 1, b - a - 1));
      head_.append(line).append("\r\n");
      continue;
    }
    const std::size_t colon = line.find(':');
    // No name, a folded line or blanks before the colon: ambiguous between
    // servers, so refused rather than guessed.
    if (colon == 0 || colon == std::string_view::npos) return Framing::bad;
    for (char c : line.substr(0, colon))
      if (!is_token_char(c)) return Framing::bad;
    const std::string name = lower(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "content-length") {
      // At most 18 digits stay below 10^18, so the sum below cannot overflow 64 bits. A longer
      // value is over any real limit and gets the 413 path.
      if (value.empty() || value.size() > 18) return value.size() > 18 ? Framing::too_large : Framing::bad;
      std::size_t n = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return Framing::bad;
        n = n * 10 + static_cast<std::size_t>(c - '0');
      }
      // A repeated Content-Length passes only if it says the same number: 5 and 5 go on, 5 and 6
      // are refused.
      if (has_length && n != length) return Framing::bad;
      has_length = true;
      length = n;
      continue;
    }
    if (name == "transfer-encoding") {
      // Only a single, plain "chunked" is decoded; "gzip, chunked" or a second Transfer-Encoding
      // line ends here.
      if (lower(value) != "chunked" || chunked) return Framing::unsupported;
      chunked = true;
      continue;
    }
    if (name == "expect") {
      if (lower(value) != "100-continue") return Framing::bad;
      expect_continue = true;
      continue;
    }
    head_.append(line).append("\r\n");
  }
  // Only now, because `head` and the line views point into `in`.
  in.erase(0, end + 4);
  if (has_length && chunked) return Framing::bad;
  if (has_length && length > body_limit_) {
    state_ = State::length_body;  // never read: the connection closes after the reply
    return Framing::too_large;
  }
  // No go-ahead when no body follows, nor for a length over the limit, which has returned above.
  send_continue_ = expect_continue && (chunked || length > 0);
  if (chunked) {
    state_ = State::chunk_size;
  } else if (length > 0) {
    state_ = State::length_body;
    remaining_ = length;
  } else {
    request_ = head_ + (has_length ? "Content-Length: 0\r\n\r\n" : "\r\n");
    return Framing::complete;
  }
  return Framing::more;
}

bool RequestFramer::take_body(std::string& in) {
  const std::size_t n = std::min(remaining_, in.size());
  body_.append(in, 0, n);
  in.erase(0, n);
  remaining_ -= n;
  return remaining_ == 0;
}

Framing RequestFramer::over_limit() {
  request_ = head_ + "Content-Length: " + std::to_string(body_limit_ + 1) + "\r\n\r\n";
  return Framing::too_large;
}

Framing RequestFramer::finish() {
  request_ = head_ + "Content-Length: " + std::to_string(body_.size()) + "\r\n\r\n" + body_;
  return Framing::complete;
}

Framing RequestFramer::feed(std::string& in) {
  if (state_ == State::head) {
    const Framing f = parse_head(in);
    // `more` with the state moved on means the head is done and a body follows; its first bytes
    // may already be in `in`, so fall through to the loop.
    if (f != Framing::more || state_ == State::head) {
      return f == Framing::too_large ? over_limit() : f;
    }
  }
  for (;;) {
    switch (state_) {
      case State::head: return Framing::bad;  // not reached
      case State::length_body:
        return take_body(in) ? finish() : Framing::more;
      case State::chunk_size: {
        const std::size_t eol = in.find("\r\n");
        if (eol == std::string::npos) return in.size() > kMaxChunkLine ? Framing::bad : Framing::more;
        if (eol > kMaxChunkLine) return Framing::bad;
        // "1a;x=1" gives 1 * 16 + 10 = 26 and stops at the semicolon.
        std::size_t size = 0, digits = 0, i = 0;
        for (; i < eol; ++i) {
          const int d = std::isxdigit(static_cast<unsigned char>(in[i]))
                            ? (std::isdigit(static_cast<unsigned char>(in[i])) ? in[i] - '0'
                                                                               : std::tolower(in[i]) - 'a' + 10)
                            : -1;
          if (d < 0) break;
          // 15 hex digits are 60 bits, so neither `size` nor its sum with body_.size() can wrap in
          // 64 bits. Leading zeros count as digits too.
          if (++digits > 15) return over_limit();
          size = size * 16 + static_cast<std::size_t>(d);
        }
        // Chunk extensions (";name=value") are allowed and ignored.
        if (digits == 0 || (i < eol && in[i] != ';' && in[i] != ' ' && in[i] != '\t')) return Framing::bad;
        in.erase(0, eol + 2);
        if (size == 0) {
          state_ = State::trailer;
          break;
        }
        // Checked before any of the chunk is taken: with a limit of 16384 and 16000 bytes held, a
        // chunk of "200" (512) is refused.
        if (body_.size() + size > body_limit_) return over_limit();
        remaining_ = size;
        state_ = State::chunk_data;
        break;
      }
      case State::chunk_data:
        if (!take_body(in)) return Framing::more;
        state_ = State::chunk_end;
        break;
      case State::chunk_end:
        if (in.size() < 2) return Framing::more;
        if (in[0] != '\r' || in[1] != '\n') return Framing::bad;
        in.erase(0, 2);
        state_ = State::chunk_size;
        break;
      case State::trailer: {
        // Trailer fields are read and dropped; they count against the head's limit.
        const std::size_t eol = in.find("\r\n");
        if (eol == std::string::npos)
          return head_.size() + trailer_bytes_ + in.size() > limits_.max_head_bytes ? Framing::head_too_large
                                                                                     : Framing::more;
        // Counted on top of head_, so many short trailer lines cannot get past the limit one by
        // one.
        trailer_bytes_ += eol + 2;
        if (head_.size() + trailer_bytes_ > limits_.max_head_bytes) return Framing::head_too_large;
        const bool last = eol == 0;
        in.erase(0, eol + 2);
        if (last) return finish();
        break;
      }
    }
  }
}

}  // namespace pm::server
