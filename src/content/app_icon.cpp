#include "content/app_icon.h"

#include "content/picture_recipes.h"

namespace pm::pictures {

// A claw closing on a pink mochi, on a rounded square: big plain shapes and
// strokes of a sixteenth of the icon, so it reads at 16 px where the title
// logo would be a blob. packaging/org.purumochi.purumochi.svg draws the same
// shapes on the same 64-unit grid.
Picture paint_app_icon(int size) {
  Picture picture = Painter::blank(size, size);
  Painter p(picture);
  p.scale(static_cast<float>(size) / 64);
  const Color claw = rgb(0x4a3f6b);
  const Ink stroke = flat(claw);
  p.rect({3, 3}, {58, 58}, 13, {vertical(3, rgb(0xfff0f5), 61, rgb(0xffc2d6)), rgb(0xe0607e), 3});
  p.circle({32, 44}, 12, flat(rgb(0xf06292)));
  p.ellipse({27.5f, 39.5f}, {4, 3}, flat(rgb(0xffffff, 0.75f)));
  p.line({32, 3}, {32, 20}, 4, stroke);
  p.line({27, 24}, {17, 32}, 4, stroke);
  p.line({17, 32}, {20, 43}, 4, stroke);
  p.line({37, 24}, {47, 32}, 4, stroke);
  p.line({47, 32}, {44, 43}, 4, stroke);
  p.rect({23, 18}, {18, 9}, 3, flat(claw));
  return picture;
}

}  // namespace pm::pictures
