// Every picture the game shows, by resource name: prize cards, machines,
// notification icons and UI pictures. All are painted by our own code
// (picture_recipes_*.cpp) the first time they are asked for, then kept, so
// nothing is read from disk and nothing is downloaded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "render/picture.h"

namespace pm {

// Not thread-safe: one library belongs to the thread that draws.
class PictureLibrary {
 public:
  PictureLibrary();

  bool has(std::string_view name) const;
  // The picture named `name`, painted on first use and kept; the reference
  // stays valid as long as the library. A name that is not known gives the
  // placeholder, and `log` gets one diagnostic line the first time that name is
  // asked for.
  const Picture& get(std::string_view name, Log& log);
  // Every known name, sorted.
  std::vector<std::string> names() const;

  // A visible "missing picture": a magenta and black checker with a "?".
  static const Picture& placeholder();

 private:
  std::map<std::string, Picture, std::less<>> painted_;
  std::set<std::string, std::less<>> reported_;  // unknown names already logged
  bool font_reported_ = false;
};

}  // namespace pm
