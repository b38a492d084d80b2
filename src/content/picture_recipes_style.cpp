// The pieces every picture shares: colour helpers, stock shapes, the prize
// card and the rank badge.
#include <cmath>

#include "content/picture_recipes.h"

namespace pm::pictures {

namespace {
// Degrees to radians: the shape builders below take angles in degrees and multiply by this before
// calling sin and cos.
constexpr float kRadians = 3.14159265358979f / 180.0f;
}

// The sign of t picks the target, white for zero and up, black below, and its size is the share of
// the way travelled. A channel of 0.4 becomes 0.7 at t = 0.5 and 0.2 at t = -0.5. Alpha is kept.
// Nothing is clamped, so t should stay within -1 to 1.
Color lighter(Color c, float t) {
  const float target = t >= 0 ? 1.0f : 0.0f, k = std::fabs(t);
  return {c.r + (target - c.r) * k, c.g + (target - c.g) * k, c.b + (target - c.b) * k, c.a};
}

Color hsv(float hue, float saturation, float value) {
  // The inner fmod can leave a negative hue, so a full turn is added and the outer fmod wraps
  // again: -30 becomes 330, and h is 5.5. This keeps h in 0 up to but not including 6, which the
  // sector index below depends on.
  const float h = std::fmod(std::fmod(hue, 360.0f) + 360.0f, 360.0f) / 60.0f;
  // c is the spread between the strongest and weakest channel, x the middle channel and m the
  // floor added to all three. Hue 30 at full saturation and value gives h = 0.5, c = 1, x = 0.5, m
  // = 0, hence (1, 0.5, 0).
  const float c = value * saturation, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = value - c;
  const int sector = static_cast<int>(h);
  const float r[] = {c, x, 0, 0, x, c}, g[] = {x, c, c, x, 0, 0}, b[] = {0, 0, x, c, c, x};
  return {r[sector] + m, g[sector] + m, b[sector] + m, 1};
}

std::vector<Vec2> star_points(Vec2 centre, float outer, float inner, int tips, float rotate_degrees) {
  std::vector<Vec2> points;
  for (int i = 0; i < tips * 2; ++i) {
    // The -90 puts the first tip straight up, since y grows downwards. Points are 180 / tips
    // degrees apart, 36 for five tips, and alternate between outer and inner radius.
    const float a = (rotate_degrees - 90 + 180.0f * static_cast<float>(i) / static_cast<float>(tips)) * kRadians;
    const float r = i % 2 ? inner : outer;
    points.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return points;
}

std::vector<Vec2> heart_points(Vec2 centre, float size) {
  // The classic heart curve, 32 units wide, scaled to `size`.
  std::vector<Vec2> points;
  const float k = size / 34.0f;
  for (int i = 0; i < 32; ++i) {
    const float t = 2 * 3.14159265f * static_cast<float>(i) / 32;
    const float x = 16 * std::pow(std::sin(t), 3.0f);
    const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    // The curve has y upwards, so it is flipped here; adding 2 roughly centres it, as its lowest
    // point is at -17.
    points.push_back({centre.x + x * k, centre.y - (y + 2) * k});
  }
  return points;
}

std::vector<Vec2> dome_points(Vec2 centre, Vec2 radii) {
  std::vector<Vec2> points;
  for (int i = 0; i <= 16; ++i) {
    // Angles run from 180 to 360 degrees, where sine is not positive, so the 17 points trace the
    // upper half from left to right. Closing the polygon then draws the flat base.
    const float a = (180 + 180.0f * static_cast<float>(i) / 16) * kRadians;
    points.push_back({centre.x + radii.x * std::cos(a), centre.y + radii.y * std::sin(a)});
  }
  return points;
}

void sparkle(Painter& p, Vec2 centre, float size, Color colour) {
  const float s = size, w = size * 0.22f;
  const Vec2 points[] = {{centre.x, centre.y - s}, {centre.x + w, centre.y - w}, {centre.x + s, centre.y},
                         {centre.x + w, centre.y + w}, {centre.x, centre.y + s}, {centre.x - w, centre.y + w},
                         {centre.x - s, centre.y},     {centre.x - w, centre.y - w}};
  p.polygon(points, flat(colour), size * 0.06f);
}

void card(Painter& p, float size, Color base, Color edge) {
  p.rect({6, 6}, {size - 12, size - 12}, size * 0.16f, {vertical(6, lighter(base, 0.6f), size - 6, base), edge, 6});
  // Soft polka dots and a glow behind the motif.
  const Color dot = rgb(0xffffff, 0.45f);
  // The dots are laid out on a 256-pixel card and scaled by k, while the 6-pixel inset and edge
  // above stay the same at any size.
  const float k = size / 256;
  for (Vec2 d : {Vec2{212, 36}, Vec2{232, 70}, Vec2{30, 200}, Vec2{52, 232}, Vec2{222, 226}, Vec2{120, 24}})
    p.circle({d.x * k, d.y * k}, 7 * k, flat(dot));
  p.circle({size * 0.53f, size * 0.56f}, size * 0.36f, flat(rgb(0xffffff, 0.35f)));
}

namespace {

// Each rank's colours, light to deep, shared by its badge and its sticker.
struct RankLook {
  char rank;
  Color top, bottom;
};

RankLook rank_look(char rank) {
  static constexpr RankLook kLooks[] = {
      {'E', rgb(0xc7d6e0), rgb(0x8ea6b8)}, {'D', rgb(0x9ee6c8), rgb(0x43b48c)}, {'C', rgb(0xa6cdfa), rgb(0x4f8ee8)},
      {'B', rgb(0xd3bdf6), rgb(0x9470dc)}, {'A', rgb(0xffb0c8), rgb(0xec5684)}, {'S', rgb(0xfff09a), rgb(0xf4a01c)},
  };
  for (const RankLook& l : kLooks)
    if (l.rank == rank) return l;
  return kLooks[0];
}

}  // namespace

void rank_tile(Painter& p, char rank, float size) {
  // Seen from above a few dozen pixels across: the deep colour edge to edge,
  // a white rim, and the letter as tall as the tile allows, dark-outlined.
  // A lid facing the machine's lights comes out about 1.5 times as bright as
  // it is painted: the colour is painted darker so it shows deep, not pastel.
  const RankLook look = rank_look(rank);
  const Color deep = rank == 'E' ? rgb(0x5f7a92) : look.bottom;
  const float k = rank == 'S' ? 0.8f : 0.62f;  // gold darkened turns brown
  const Color painted{deep.r * k, deep.g * k, deep.b * k, 1};
  p.rect({0, 0}, {size, size}, size * 0.18f, {vertical(0, lighter(painted, 0.15f), size, painted), kWhite, size * 0.07f});
  if (rank == 'S') sparkle(p, {size * 0.8f, size * 0.2f}, size * 0.12f, kWhite);
  const char letter[] = {rank, 0};
  p.text(letter, {size / 2, size / 2}, size * 0.78f, {kWhite, kOutline, size * 0.08f});
}

void rank_badge(Painter& p, char rank) {
  const RankLook look = rank_look(rank);
  const Vec2 c{46, 46};
  if (rank == 'S') {
    // The top rank shines: a star-rimmed badge and two twinkles.
    p.polygon(star_points(c, 44, 34, 12), ink(vertical(4, look.top, 88, look.bottom), 4), 3);
    sparkle(p, {86, 18}, 10, rgb(0xfff6b0));
    sparkle(p, {16, 84}, 7, rgb(0xffffff));
  } else {
    p.circle(c, 34, ink(vertical(12, look.top, 80, look.bottom), 4));
  }
  p.circle(c, 27, {{}, rgb(0xffffff, 0.7f), 3});
  const char letter[] = {rank, 0};
  p.text(letter, c, 46, {kWhite, kOutline, 4});
}

}  // namespace pm::pictures
