#include "content/app_icon.h"

#include <algorithm>

#include "content/picture_recipes.h"

namespace pm::pictures {

Picture paint_app_icon(int size) {
  auto ui = ui_recipes();
  auto logo = std::find_if(ui.begin(), ui.end(), [](const Recipe& r) { return r.name == "logo"; });
  Picture picture = Painter::blank(size, size);
  if (logo == ui.end()) return picture;
  // The logo is twice as wide as high: its blob fills the width, centred.
  Painter p(picture);
  constexpr float kBlobWidth = 470;
  const float scale = static_cast<float>(size) / kBlobWidth;
  p.translate({static_cast<float>(size) / 2, static_cast<float>(size) / 2});
  p.scale(scale);
  p.translate({-static_cast<float>(logo->width) / 2, -static_cast<float>(logo->height) / 2});
  logo->paint(p);
  return picture;
}

}  // namespace pm::pictures
