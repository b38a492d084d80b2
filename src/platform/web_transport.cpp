// What every real transport refuses before it touches the network.
#include "platform/web_transport.h"

#include <cctype>
#include <string_view>

namespace pm {

std::string scheme_refusal(const std::string& url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (starts("http://") || starts("https://")) return "";
  return "refused " + url + ": only http and https URLs are fetched";
}

}  // namespace pm
