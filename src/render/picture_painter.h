// A small software painter on a Picture, for the pictures the game paints
// itself (prize cards, machines, icons).
//
// Every shape is a signed distance function evaluated once per pixel centre:
// a pixel's coverage is how far the edge passes through it (analytic
// anti-aliasing, one pixel wide), which gives smooth rounded edges at any
// scale without supersampling. The same distance gives the shape's outline: a
// band of the ink's line width centred on the edge, drawn over the fill.
//
// Coordinates are pixels of the picture, origin at the top left, y down;
// angles are degrees, 0 along +x, growing clockwise on screen. A transform
// (translate, uniform scale, rotate; save/restore) maps shape coordinates to
// pixels, so a motif painted for a 256 px card can be reused smaller elsewhere.
// Text is drawn with FreeType from pm::japanese_font_file(); it follows the
// transform's position and scale but not its rotation.
#pragma once

#include <memory>

#include "engine/text_catalogue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "render/picture.h"

namespace pm {

// 0xRRGGBB with an alpha of 0..1.
constexpr Color rgb(std::uint32_t hex, float alpha = 1) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
          static_cast<float>(hex & 0xff) / 255.0f, alpha};
}
inline constexpr Color kClear{0, 0, 0, 0};

// What fills a shape: one colour, or a linear gradient from colour `a` at
// point `from` to colour `b` at point `to` (shape coordinates), constant beyond.
struct Paint {
  Color a = kClear, b = kClear;
  Vec2 from, to;
  bool gradient = false;

  Paint() = default;
  Paint(Color c) : a(c), b(c) {}  // NOLINT: a colour is a paint
  static Paint linear(Vec2 from, Color a, Vec2 to, Color b) { return {a, b, from, to}; }

 private:
  Paint(Color ca, Color cb, Vec2 f, Vec2 t) : a(ca), b(cb), from(f), to(t), gradient(true) {}
};

// How a shape is drawn: its inside with `fill`, then its edge with a line of
// `line_width` (shape units, so it scales with the transform) in `line`. For
// text the line lies outside the glyphs.
struct Ink {
  Paint fill;
  Color line = kClear;
  float line_width = 0;
};

class Painter {
 public:
  // Paints on `target`, which must outlive the painter.
  explicit Painter(Picture& target);
  // A new transparent picture of that size, to paint on.
  static Picture blank(int width, int height);

  // The transform from shape coordinates to pixels; each call applies to
  // what is drawn after it, in the frame the calls before it set up.
  void save();
  void restore();
  void translate(Vec2 by);
  void scale(float factor);  // factor > 0
  void rotate(float degrees);

  // Every pixel set to `c` (no blending).
  void clear(Color c);
  // A rectangle with its top left at `at`, rounded with `radius`.
  void rect(Vec2 at, Vec2 size, float radius, const Ink& ink);
  void circle(Vec2 centre, float radius, const Ink& ink);
  void ellipse(Vec2 centre, Vec2 radii, const Ink& ink);
  // A simple polygon (either winding), grown by `round` with rounded corners.
  void polygon(std::span<const Vec2> points, const Ink& ink, float round = 0);
  // A thick straight line with round caps.
  void line(Vec2 a, Vec2 b, float width, const Ink& ink);
  // A pie slice: the part of a disc clockwise from `from_degrees` to `to_degrees`.
  void pie(Vec2 centre, float radius, float from_degrees, float to_degrees, const Ink& ink);
  // A thick arc with round caps, clockwise from `from_degrees` to `to_degrees`.
  void arc(Vec2 centre, float radius, float from_degrees, float to_degrees, float width, const Ink& ink);
  // Another picture, its top left at `at` (rounded to a pixel), blended over
  // this one at its own size: neither scaled nor rotated by the transform.
  void draw(const Picture& picture, Vec2 at);
  // UTF-8 text of `size` pixels (the em), its inked box centred on `centre`,
  // in the language set_painted_texts() chose. False, drawing nothing, when
  // no font could be loaded (see font_error()).
  bool text(std::string_view utf8, Vec2 centre, float size, const Ink& ink);
  // The language of the texts painted into pictures from now on, for the
  // whole process (pictures are painted once and kept); none: Japanese.
  static void set_painted_texts(std::shared_ptr<const TextCatalogue> texts);

  // Why text cannot be drawn, or empty when the font is loaded.
  static std::string font_error();

 private:
  // pixel = offset + scale * rotation(cos, sin) * point
  struct Transform {
    float cos = 1, sin = 0, scale = 1;
    Vec2 offset;
  };
  template <class Distance, class Bound>
  void shade(Vec2 lo, Vec2 hi, const Ink& ink, const Distance& distance, const Bound& bound);
  Vec2 to_pixel(Vec2 p) const;
  Vec2 to_local(Vec2 pixel) const;
  std::uint8_t* pixel(int x, int y);

  Picture& target_;
  Transform transform_;
  std::vector<Transform> saved_;
};

}  // namespace pm
