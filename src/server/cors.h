// Which web pages may call the API from another origin. Browsers ask first
// (a preflight OPTIONS with Origin and Access-Control-Request-Method) and then
// read a reply only when it names their origin. The API takes its credentials
// as a bearer token in a header, never from cookies, so no reply allows
// credentials: a page must hold the token itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pm::server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class CorsPolicy {
 public:
  CorsPolicy() = default;  // no other origin may call
  // Origins as a page's Origin header carries them ("https://game.example.org",
  // "http://127.0.0.1:8080"), or "*" for any page.
  explicit CorsPolicy(std::vector<std::string> origins);

  bool allows(const std::string& origin) const;
  bool empty() const { return origins_.empty(); }
  // The headers for a reply to a request that carried `origin` ("" when none).
  HeaderList reply_headers(const std::string& origin) const;
  // The extra headers of a successful preflight answer.
  static HeaderList preflight_headers();

 private:
  std::vector<std::string> origins_;
  bool any_ = false;
};

// "" when `origin` can be listed, or what is wrong with it.
std::string origin_problem(const std::string& origin);

}  // namespace pm::server
