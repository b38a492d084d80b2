/*
 * Decides from a configured list of origins which CORS headers a reply carries, and checks the
 * spelling of entries for such a list. The constructor scans the list once for "*"; allows() and
 * reply_headers() then rely on that flag and on exact string comparison.
 */
#include "server/cors.h"

#include <algorithm>

namespace pm::server {

CorsPolicy::CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {
  any_ = std::find(origins_.begin(), origins_.end(), "*") != origins_.end();
}

bool CorsPolicy::allows(const std::string& origin) const {
  // A request without an Origin header is never allowed, even under "*".
  if (origin.empty()) return false;
  return any_ || std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

HeaderList CorsPolicy::reply_headers(const std::string& origin) const {
  HeaderList h;
  if (origins_.empty()) return h;
  // A reply that names one origin must not be served from a cache to another.
  if (!any_) h.emplace_back("Vary", "Origin");
  // A refused origin still gets Vary, so a cache keeps its reply apart from those of listed
  // origins.
  if (!allows(origin)) return h;
  h.emplace_back("Access-Control-Allow-Origin", any_ ? "*" : origin);
  h.emplace_back("Access-Control-Expose-Headers", "Retry-After");
  return h;
}

HeaderList CorsPolicy::preflight_headers() {
  return {{"Access-Control-Allow-Methods", "GET, POST, DELETE"},
          {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
          {"Access-Control-Max-Age", "600"}};
}

std::string origin_problem(const std::string& origin) {
  if (origin == "*") return "";
  const std::size_t scheme = origin.find("://");
  // compare() covers all the text before "://", so "httpx" fails as well.
  if (scheme == std::string::npos || (origin.compare(0, scheme, "http") != 0 && origin.compare(0, scheme, "https") != 0))
    return "'" + origin + "' is not an origin (http:// or https:// and a host)";
  const std::string host = origin.substr(scheme + 3);
  if (host.empty() || host.find_first_of("/?#@ ") != std::string::npos)
    return "'" + origin + "' is not an origin: give the scheme and host (and port) only, no path or slash";
  for (char c : origin)
    if (c >= 'A' && c <= 'Z') return "'" + origin + "' must be written in lower case, as browsers send it";
  return "";
}

}  // namespace pm::server
