/*
 * Turns resource names into pictures, painting each at most once. A request looks among the
 * painted pictures, then among the recipes, and ends at a shared placeholder if both fail.
 */
#include "render/picture_library.h"

#include <algorithm>

#include "render/picture_painter.h"

namespace pm {

namespace {

Picture paint_placeholder() {
  constexpr int kSize = 64, kCell = 8;
  Picture picture = Painter::blank(kSize, kSize);
  Painter p(picture);
  // The sum of the cell's column and row picks the colour: (0, 0) is even and magenta, its
  // neighbour at x = 8 odd and black.
  for (int y = 0; y < kSize; y += kCell)
    for (int x = 0; x < kSize; x += kCell)
      p.rect({static_cast<float>(x), static_cast<float>(y)}, {kCell, kCell}, 0,
             {(x / kCell + y / kCell) % 2 ? rgb(0x000000) : rgb(0xff00ff)});
  // A "?" of strokes, white on a black edge, so the placeholder needs no font.
  auto question_mark = [&](float width, Color colour) {
    const Ink stroke{colour};
    // The arc runs from the left over the top to 45 degrees past the right, ending near (39.1,
    // 29.1), where the next stroke starts.
    p.arc({32, 22}, 10, 180, 405, width, stroke);
    p.line({39.1f, 29.1f}, {32, 35}, width, stroke);
    p.line({32, 35}, {32, 38}, width, stroke);
    p.circle({32, 50}, width * 0.6f, stroke);
  };
  // Black goes first and wider, leaving an edge of (12 - 6) / 2 = 3 pixels around the white
  // strokes.
  question_mark(12, rgb(0x000000));
  question_mark(6, rgb(0xffffff));
  return picture;
}

}  // namespace

PictureLibrary::PictureLibrary() = default;

std::vector<std::string> PictureLibrary::add_recipes(std::span<const PictureRecipe> recipes) {
  std::vector<std::string> refused;
  for (const PictureRecipe& r : recipes)
    if (!recipes_.emplace(std::string(r.name), r).second) refused.emplace_back(r.name);
  return refused;
}

bool PictureLibrary::has(std::string_view name) const { return recipes_.find(name) != recipes_.end(); }

const Picture& PictureLibrary::get(std::string_view name, Log& log) {
  if (auto it = painted_.find(name); it != painted_.end()) return it->second;
  auto found = recipes_.find(name);
  if (found == recipes_.end()) {
    if (reported_.emplace(name).second)
      log.write("picture '" + std::string(name) + "' is not known; the placeholder is shown");
    return placeholder();
  }
  // Checked once, before the first recipe is painted.
  if (!font_reported_) {
    if (const std::string error = Painter::font_error(); !error.empty())
      log.write("pictures are painted without their texts: " + error);
    font_reported_ = true;
  }
  const PictureRecipe& recipe = found->second;
  Picture picture = Painter::blank(recipe.width, recipe.height);
  Painter painter(picture);
  recipe.paint(painter);
  // Map elements do not move on later insertions, so references already handed out hold.
  return painted_.emplace(std::string(name), std::move(picture)).first->second;
}

std::vector<std::string> PictureLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [name, recipe] : recipes_) out.push_back(name);
  return out;
}

const Picture& PictureLibrary::placeholder() {
  static const Picture picture = paint_placeholder();
  return picture;
}

}  // namespace pm
