// Pictures by resource name, painted by recipes the game registers (the
// game's own are in src/content) the first time they are asked for, then
// kept, so nothing is read from disk and nothing is downloaded. The library
// names no picture of its own: an unknown name draws a visible placeholder.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "render/picture.h"

namespace pm {

class Painter;

// How one picture is painted. Recipes live in static tables: the library
// keeps the name and the function, not a copy of the table.
struct PictureRecipe {
  std::string_view name;
  int width, height;
  void (*paint)(Painter&);
};

// Not thread-safe: one library belongs to the thread that draws.
class PictureLibrary {
 public:
  PictureLibrary();

  // Learns `recipes` by name. A name already known keeps its first recipe;
  // the names refused that way are returned, for the caller to report.
  std::vector<std::string> add_recipes(std::span<const PictureRecipe> recipes);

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
  std::map<std::string, PictureRecipe, std::less<>> recipes_;
  std::map<std::string, Picture, std::less<>> painted_;
  std::set<std::string, std::less<>> reported_;  // unknown names already logged
  bool font_reported_ = false;
};

}  // namespace pm
