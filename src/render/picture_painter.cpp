/*
 * Paints antialiased shapes, pictures and text into an RGBA8 picture. Each shape method supplies a
 * signed distance function and a bounding box in shape units, and shade() turns these into pixel
 * coverage, which blend() composites. Positions go through a transform of offset, rotation and
 * uniform scale, which save() and restore() stack. Text takes another path: FreeType rasterises
 * the glyphs and their coverage goes to the same blend(). The font, its stroker and the text
 * catalogue are shared by the whole process, and a mutex guards the FreeType objects.
 */
#include "render/picture_painter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/font_file.h"
#include "engine/utf8.h"

namespace pm {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadians = kPi / 180.0f;

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float length(Vec2 a) { return std::sqrt(dot(a, a)); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Either end counts, so a gradient that starts transparent and fades in is still painted.
bool visible(const Paint& paint) { return paint.a.a > 0 || paint.b.a > 0; }

// A colour ready to blend: channels 0..255, alpha 0..1.
struct Source {
  float r, g, b, a;
};
// Clamping here keeps every blended channel within 0..255, so the conversion to a byte in blend()
// cannot overflow.
Source source(Color c) { return {clamp01(c.r) * 255, clamp01(c.g) * 255, clamp01(c.b) * 255, clamp01(c.a)}; }

// A paint ready to evaluate per pixel.
class Filler {
 public:
  explicit Filler(const Paint& paint)
      : solid_(!paint.gradient), a_(source(paint.a)), b_(source(paint.b)), from_(paint.from) {
    const Vec2 axis = paint.to - paint.from;
    const float len2 = dot(axis, axis);
    // Dividing by the squared length makes the dot product in at() run from 0 at `from` to 1 at
    // `to`. With from (0, 0) and to (10, 0) the axis is (0.1, 0), so x = 5 gives t = 0.5. When
    // both ends coincide the axis is zero and the whole shape takes colour `a`.
    axis_ = len2 > 0 ? axis * (1 / len2) : Vec2{0, 0};
  }
  // `p` is in shape units, so a gradient moves, turns and scales together with the shape it fills.
  Source at(Vec2 p) const {
    if (solid_) return a_;
    const float t = clamp01(dot(p - from_, axis_));
    return {a_.r + (b_.r - a_.r) * t, a_.g + (b_.g - a_.g) * t, a_.b + (b_.b - a_.b) * t, a_.a + (b_.a - a_.a) * t};
  }

 private:
  bool solid_;
  Source a_, b_;
  Vec2 from_, axis_;
};

// Straight-alpha "over" of `s` at `coverage` onto the RGBA8 pixel `px`.
inline void blend(std::uint8_t* px, const Source& s, float coverage) {
  const float sa = s.a * coverage;
  // Besides saving work, this keeps `oa` below above zero, so the divisions by it hold even over a
  // fully transparent pixel.
  if (sa <= 0.001f) return;
  auto byte = [](float v) { return static_cast<std::uint8_t>(v + 0.5f); };
  if (sa >= 0.999f) {
    px[0] = byte(s.r), px[1] = byte(s.g), px[2] = byte(s.b), px[3] = 255;
  } else if (px[3] == 255) {  // the common case: over an opaque pixel the alpha stays
    // For example, a channel of 100 under a source of 200 at 0.25 becomes 100 * 0.75 + 200 * 0.25
    // = 125.
    const float keep = 1 - sa;
    px[0] = byte(px[0] * keep + s.r * sa), px[1] = byte(px[1] * keep + s.g * sa), px[2] = byte(px[2] * keep + s.b * sa);
  } else {
    const float da = px[3] / 255.0f;
    const float oa = sa + da * (1 - sa);
    // Stored colours are not premultiplied, so each side is weighted by its share of the resulting
    // alpha. Over an empty pixel `keep` is 0 and `take` is 1: a half-transparent red stays pure
    // red with alpha 128 and does not darken towards black.
    const float keep = da * (1 - sa) / oa, take = sa / oa;
    px[0] = byte(px[0] * keep + s.r * take), px[1] = byte(px[1] * keep + s.g * take);
    px[2] = byte(px[2] * keep + s.b * take), px[3] = byte(oa * 255);
  }
}

// Signed distances, negative inside (after Inigo Quilez's 2D distance functions).
float rounded_box_distance(Vec2 p, Vec2 centre, Vec2 half, float radius) {
  // A radius larger than the shorter half side would turn the box inside out; limited like this,
  // the most it gives is a pill.
  radius = std::min({radius, half.x, half.y});
  // `q` is measured from the centre of the corner's rounding. With half (10, 5) and radius 2, the
  // point 10 to the right of the centre has q = (2, -3), and the sum below is 2 + 0 - 2 = 0: on
  // the edge.
  const Vec2 q{std::fabs(p.x - centre.x) - half.x + radius, std::fabs(p.y - centre.y) - half.y + radius};
  const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float ellipse_distance(Vec2 p, Vec2 centre, Vec2 r) {
  // First-order estimate f / |grad f|: exact on the edge, which is what coverage needs.
  const Vec2 d = p - centre;
  const float k0 = length({d.x / r.x, d.y / r.y});
  const float k1 = length({d.x / (r.x * r.x), d.y / (r.y * r.y)});
  // At the very centre the gradient vanishes and the estimate would be 0 / 0; the distance there
  // is the smaller radius. Both radii must be above zero, which ellipse() checks first.
  return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(r.x, r.y);
}

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 pa = p - a, ba = b - a;
  const float len2 = dot(ba, ba);
  // `h` is how far along the segment the nearest point lies, held to 0..1 so that points past an
  // end measure to that end. A segment of no length measures to `a`.
  const float h = len2 > 0 ? clamp01(dot(pa, ba) / len2) : 0;
  return length(pa - ba * h);
}

// A pie slice of radius r about +y, opening `c` = (sin, cos) of half its angle.
float pie_distance(Vec2 p, Vec2 c, float r) {
  // The slice is symmetric about +y, so folding x leaves a single straight edge to measure.
  p.x = std::fabs(p.x);
  const float l = length(p) - r;
  const float m = length(p - c * std::clamp(dot(p, c), 0.0f, r));
  // The slice is the overlap of a disc and a wedge, hence the larger of the two distances. The
  // cross product tells which side of the straight edge the point is on: positive is outside the
  // wedge.
  return std::max(l, c.y * p.x - c.x * p.y > 0 ? m : -m);
}

float polygon_distance(Vec2 p, std::span<const Vec2> v) {
  // `d` holds squared distances until the end, so only one square root is taken however many edges
  // there are.
  float d = dot(p - v[0], p - v[0]);
  float sign = 1;
  // `j` trails `i` and starts at the last point, which closes the outline without repeating the
  // first point.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * clamp01(dot(w, e) / dot(e, e));
    d = std::min(d, dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // Each edge crossed by a horizontal ray from `p` flips the sign, so the winding direction does
    // not matter and areas that overlap twice count as outside. The tests use >= at one end and <
    // at the other, so a vertex shared by two edges is not counted twice.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

// ---- Fonts ----

struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Stroker stroker = nullptr;
  std::string error;
  std::mutex mutex;  // FreeType objects are not shared between threads

  // Each step needs the one before it, and the first that fails leaves its reason in `error` and
  // stops the chain. Handles not reached stay null, which the destructor relies on.
  Font() {
    std::string lookup_error;
    const std::filesystem::path& file = japanese_font_file(&lookup_error);
    if (file.empty()) {
      error = lookup_error;
    } else if (FT_Init_FreeType(&library) != 0) {
      error = "FreeType could not be initialised";
    } else if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
      error = "FreeType could not open the font " + file.string();
    } else if (FT_Stroker_New(library, &stroker) != 0) {
      error = "FreeType could not make a stroker";
    }
  }
  ~Font() {
    // The stroker and the face were made from the library, so they are released before it.
    if (stroker) FT_Stroker_Done(stroker);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  bool ready() const { return error.empty(); }
};

// Opened at the first call and then shared by every painter. Hold `mutex` while using the face or
// the stroker: the face carries the current size and the last loaded glyph from one call to the
// next.
Font& font() {
  static Font f;
  return f;
}

}  // namespace

Painter::Painter(Picture& target) : target_(target) {}

Picture Painter::blank(int width, int height) {
  Picture p;
  p.width = std::max(width, 0);
  p.height = std::max(height, 0);
  // Zero bytes make the picture fully transparent. The sides are widened before multiplying so
  // that large pictures do not overflow an int.
  p.rgba.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4, 0);
  return p;
}

void Painter::save() { saved_.push_back(transform_); }

// Without a matching save() this does nothing.
void Painter::restore() {
  if (saved_.empty()) return;
  transform_ = saved_.back();
  saved_.pop_back();
}

// The new origin is mapped through the current transform, so the move is in current units and
// along the current axes: after scale(2), translate({10, 0}) moves by 20 pixels.
void Painter::translate(Vec2 by) { transform_.offset = to_pixel(by); }

void Painter::scale(float factor) {
  // A factor of zero or less is ignored, because to_local() divides by the scale. The offset is
  // untouched, so scaling is about the current origin.
  if (factor > 0) transform_.scale *= factor;
}

// Adds to the current angle with the angle sum formulas and turns about the current origin. Rows
// run downwards, so positive degrees turn clockwise on the picture.
void Painter::rotate(float degrees) {
  const float c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
  const Transform t = transform_;
  transform_.cos = t.cos * c - t.sin * s;
  transform_.sin = t.sin * c + t.cos * s;
}

Vec2 Painter::to_pixel(Vec2 p) const {
  const Transform& t = transform_;
  return {t.offset.x + t.scale * (t.cos * p.x - t.sin * p.y), t.offset.y + t.scale * (t.sin * p.x + t.cos * p.y)};
}

// Undoes to_pixel() in reverse order: offset, then scale, then the rotation by its transpose.
Vec2 Painter::to_local(Vec2 q) const {
  const Transform& t = transform_;
  const Vec2 d = (q - t.offset) * (1 / t.scale);
  return {t.cos * d.x + t.sin * d.y, -t.sin * d.x + t.cos * d.y};
}

// Does not check its arguments, so callers clip to the target first.
std::uint8_t* Painter::pixel(int x, int y) {
  return &target_.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(target_.width) +
                        static_cast<std::size_t>(x)) * 4];
}

// Overwrites all four channels of the whole picture, alpha included, whatever the transform is.
void Painter::clear(Color c) {
  const std::uint8_t v[4] = {static_cast<std::uint8_t>(std::lround(clamp01(c.r) * 255)),
                             static_cast<std::uint8_t>(std::lround(clamp01(c.g) * 255)),
                             static_cast<std::uint8_t>(std::lround(clamp01(c.b) * 255)),
                             static_cast<std::uint8_t>(std::lround(clamp01(c.a) * 255))};
  for (std::size_t i = 0; i < target_.rgba.size(); ++i) target_.rgba[i] = v[i % 4];
}

// Paints the shape whose signed distance (shape units) is `distance`, inside
// the shape-space box lo..hi. The box is walked in tiles of pixels: where
// `bound` (a distance that never overstates how far the edge is) puts a
// tile's centre far from the edge, the tile is skipped (outside) or filled
// without further distances (inside).
template <class Distance, class Bound>
void Painter::shade(Vec2 lo, Vec2 hi, const Ink& ink, const Distance& distance, const Bound& bound) {
  const float scale = transform_.scale;
  const bool fill = visible(ink.fill);
  const float line = ink.line.a > 0 ? ink.line_width * scale : 0;  // pixels
  if (!fill && line <= 0) return;
  // The box's corners in pixels, widened by half the line and the one-pixel ramp.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  // All four corners are needed: under a rotation any of them can be the extreme one.
  for (Vec2 corner : {lo, hi, Vec2{lo.x, hi.y}, Vec2{hi.x, lo.y}}) {
    const Vec2 q = to_pixel(corner);
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  const float margin = line / 2 + 1;
  const int px0 = std::max(0, static_cast<int>(std::floor(x0 - margin)));
  const int py0 = std::max(0, static_cast<int>(std::floor(y0 - margin)));
  const int px1 = std::min(target_.width - 1, static_cast<int>(std::ceil(x1 + margin)));
  const int py1 = std::min(target_.height - 1, static_cast<int>(std::ceil(y1 + margin)));
  if (px0 > px1 || py0 > py1) return;

  // Shape coordinates step by a constant per pixel.
  const Vec2 origin = to_local({static_cast<float>(px0) + 0.5f, static_cast<float>(py0) + 0.5f});
  // The transform is affine, so moving one pixel changes the shape coordinates by the same amount
  // everywhere. The loops can then add a step where they would otherwise need a full to_local()
  // per pixel.
  const Vec2 step_x = to_local({static_cast<float>(px0) + 1.5f, static_cast<float>(py0) + 0.5f}) - origin;
  const Vec2 step_y = to_local({static_cast<float>(px0) + 0.5f, static_cast<float>(py0) + 1.5f}) - origin;
  auto local = [&](float x, float y) {
    return origin + step_x * (x - static_cast<float>(px0)) + step_y * (y - static_cast<float>(py0));
  };
  // The half pixel is the outer part of the antialiasing ramp, which runs from 0.5 inside an edge
  // to 0.5 outside it.
  const float reach = line / 2 + 0.5f;  // beyond this distance a pixel is untouched
  const float line_cover = std::min(line, 1.0f);  // a line thinner than a pixel is fainter
  const Filler filler(ink.fill);
  const Source line_source = source(ink.line);
  constexpr int kTile = 8;
  constexpr float kTileRadius = kTile * 0.7072f;  // centre to a corner pixel's centre, and a little
  for (int ty = py0; ty <= py1; ty += kTile) {
    for (int tx = px0; tx <= px1; tx += kTile) {
      const int tx1 = std::min(tx + kTile - 1, px1), ty1 = std::min(ty + kTile - 1, py1);
      const float dc = bound(local(static_cast<float>(tx + tx1) / 2, static_cast<float>(ty + ty1) / 2)) * scale;
      // With no line `reach` is 0.5 and the tile radius about 5.66, so a tile is skipped once its
      // centre is 6.16 pixels or more outside.
      if (dc >= reach + kTileRadius) continue;
      // Here every pixel of the tile is deeper than the line and the ramp reach, so the fill
      // covers it fully and the line not at all.
      const bool inside = dc <= -(reach + kTileRadius);
      for (int y = ty; y <= ty1; ++y) {
        // Starting afresh on each tile row keeps rounding errors from adding up across the
        // picture.
        Vec2 p = local(static_cast<float>(tx), static_cast<float>(y));
        std::uint8_t* px = pixel(tx, y);
        for (int x = tx; x <= tx1; ++x, p = p + step_x, px += 4) {
          if (inside) {
            if (fill) blend(px, filler.at(p), 1);
            continue;
          }
          const float d = distance(p) * scale;
          if (d >= reach) continue;
          // Coverage is 1 from half a pixel inside, 0.5 right on the edge and 0 from half a pixel
          // outside.
          if (fill && d < 0.5f) blend(px, filler.at(p), clamp01(0.5f - d));
          // The line goes over the fill and is centred on the edge. For a width of 4 pixels
          // `reach` is 2.5: coverage is full up to 1.5 pixels from the edge and gone at 2.5.
          if (line > 0) {
            const float cover = std::clamp(reach - std::fabs(d), 0.0f, line_cover);
            if (cover > 0) blend(px, line_source, cover);
          }
        }
      }
    }
  }
}

void Painter::rect(Vec2 at, Vec2 size, float radius, const Ink& ink) {
  const Vec2 half = size * 0.5f, centre = at + half;
  const auto distance = [&](Vec2 p) { return rounded_box_distance(p, centre, half, radius); };
  shade(at, at + size, ink, distance, distance);
}

void Painter::circle(Vec2 centre, float radius, const Ink& ink) {
  const auto distance = [&](Vec2 p) { return length(p - centre) - radius; };
  shade(centre - Vec2{radius, radius}, centre + Vec2{radius, radius}, ink, distance, distance);
}

void Painter::ellipse(Vec2 centre, Vec2 radii, const Ink& ink) {
  if (radii.x <= 0 || radii.y <= 0) return;
  // The estimate is not a bound; the distance in the unit circle's space times
  // the smaller radius is (the scaling stretches no distance by less).
  const float small = std::min(radii.x, radii.y);
  shade(
      centre - radii, centre + radii, ink, [&](Vec2 p) { return ellipse_distance(p, centre, radii); },
      [&](Vec2 p) { return (length({(p.x - centre.x) / radii.x, (p.y - centre.y) / radii.y}) - 1) * small; });
}

// `round` moves the edge outwards by that much and rounds the corners, so the shape grows beyond
// its points. Fewer than three points draw nothing.
void Painter::polygon(std::span<const Vec2> points, const Ink& ink, float round) {
  if (points.size() < 3) return;
  Vec2 lo = points[0], hi = points[0];
  for (Vec2 v : points) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
  }
  const auto distance = [&](Vec2 p) { return polygon_distance(p, points) - round; };
  shade(lo - Vec2{round, round}, hi + Vec2{round, round}, ink, distance, distance);
}

// The ends are round and reach half the width beyond `a` and `b`; when the two are equal the
// result is a dot. `width` gives the body, painted with ink.fill, while ink.line outlines it.
void Painter::line(Vec2 a, Vec2 b, float width, const Ink& ink) {
  const float r = width / 2;
  const Vec2 lo{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r}, hi{std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
  const auto distance = [&](Vec2 p) { return segment_distance(p, a, b) - r; };
  shade(lo, hi, ink, distance, distance);
}

void Painter::arc(Vec2 centre, float radius, float from_degrees, float to_degrees, float width, const Ink& ink) {
  const float sweep = to_degrees - from_degrees;
  const float r = width / 2;
  const Vec2 e0 = centre + Vec2{std::cos(from_degrees * kRadians), std::sin(from_degrees * kRadians)} * radius;
  const Vec2 e1 = centre + Vec2{std::cos(to_degrees * kRadians), std::sin(to_degrees * kRadians)} * radius;
  const float reach = radius + r;
  const auto distance = [&](Vec2 p) {
    const Vec2 d = p - centre;
    // The angle past the start of the arc. fmod keeps the sign, hence the correction below: for an
    // arc from 350 to 370, a point at 5 degrees gives -345, then 15, which is within the sweep of
    // 20. An arc across zero therefore needs an end above its start, 370 and not 10.
    float rel = std::fmod(std::atan2(d.y, d.x) / kRadians - from_degrees, 360.0f);
    if (rel < 0) rel += 360;
    if (sweep >= 360 || rel <= sweep) return std::fabs(length(d) - radius) - r;
    // Beyond the sweep the nearest part is one of the two end points, which gives the arc round
    // caps.
    return std::min(length(p - e0), length(p - e1)) - r;
  };
  shade(centre - Vec2{reach, reach}, centre + Vec2{reach, reach}, ink, distance, distance);
}

// Only the corner goes through the transform, rounded to a whole pixel; the picture itself is
// copied pixel for pixel, neither scaled nor rotated.
void Painter::draw(const Picture& picture, Vec2 at) {
  const Vec2 corner = to_pixel(at);
  const int left = static_cast<int>(std::lround(corner.x)), top = static_cast<int>(std::lround(corner.y));
  for (int y = std::max(0, -top); y < picture.height && top + y < target_.height; ++y) {
    // Starts at the first column that lands on the target: with `left` at -3 that is column 3.
    for (int x = std::max(0, -left); x < picture.width && left + x < target_.width; ++x) {
      const std::uint8_t* s = &picture.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                             static_cast<std::size_t>(x)) * 4];
      if (s[3] == 0) continue;
      std::uint8_t* d = pixel(left + x, top + y);
      // An opaque source hides what is below and an empty target adds nothing, so copying gives
      // the exact bytes with no rounding.
      if (s[3] == 255 || d[3] == 0) {
        std::copy(s, s + 4, d);
        continue;
      }
      blend(d, {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]),
                                       s[3] / 255.0f}, 1);
    }
  }
}

void Painter::pie(Vec2 centre, float radius, float from_degrees, float to_degrees, const Ink& ink) {
  const float half = std::clamp((to_degrees - from_degrees) / 2, 0.0f, 180.0f) * kRadians;
  // For a slice from 0 to 90 degrees the middle is 45, so points turn by another 45 to bring it to
  // 90, which is +y. Half the angle, 45, gives the opening.
  const float turn = (90 - (from_degrees + to_degrees) / 2) * kRadians;  // the middle onto +y
  const float tc = std::cos(turn), ts = std::sin(turn);
  const Vec2 opening{std::sin(half), std::cos(half)};
  const auto distance = [&](Vec2 p) {
    const Vec2 d = p - centre;
    return pie_distance({tc * d.x - ts * d.y, ts * d.x + tc * d.y}, opening, radius);
  };
  shade(centre - Vec2{radius, radius}, centre + Vec2{radius, radius}, ink, distance, distance);
}

// Opens the font if nothing has yet; an empty string means that it is ready.
std::string Painter::font_error() {
  Font& f = font();
  std::lock_guard lock(f.mutex);
  return f.error;
}

namespace {
std::shared_ptr<const TextCatalogue>& painted_texts() {
  static std::shared_ptr<const TextCatalogue> texts;
  return texts;
}
}  // namespace

// Affects only text painted afterwards. Set it before other threads paint, since text() reads the
// pointer before it takes the font's lock.
void Painter::set_painted_texts(std::shared_ptr<const TextCatalogue> texts) { painted_texts() = std::move(texts); }

// Centres the inked area of one line on `centre`. The transform's scale sets the glyph size, but
// its rotation moves only the centre: the glyphs stay upright. Returns false when the font is not
// ready or refuses the size, and true with nothing drawn when the text would be under a pixel
// high.
bool Painter::text(std::string_view japanese, Vec2 centre, float size, const Ink& ink) {
  const std::string shown = painted_texts() ? painted_texts()->translate(japanese) : std::string(japanese);
  const std::string_view utf8 = shown;
  Font& f = font();
  std::lock_guard lock(f.mutex);
  if (!f.ready()) return false;
  float px_size = size * transform_.scale;
  if (px_size < 1) return true;
  // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: size 20 at scale
  // 1.5 is 30 pixels, passed as 1920.
  if (FT_Set_Char_Size(f.face, 0, static_cast<FT_F26Dot6>(std::lround(px_size * 64)), 72, 72) != 0) return false;
  // A picture is drawn around its Japanese text: a longer translation is set
  // smaller, to the width the Japanese takes.
  if (utf8 != japanese) {
    const auto width = [&](std::string_view text) {
      FT_Pos w = 0;
      for (char32_t cp : code_points(text))
        if (FT_Load_Glyph(f.face, FT_Get_Char_Index(f.face, cp), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0)
          w += f.face->glyph->advance.x;
      return static_cast<float>(w);
    };
    const float room = width(japanese), wanted = width(utf8);
    if (room > 0 && wanted > room) {
      // Unhinted advances grow in proportion to the size, so one division is enough: at size 32
      // with room for 120 and 160 wanted, the text is set at 24.
      px_size *= room / wanted;
      if (px_size < 1) return true;
      if (FT_Set_Char_Size(f.face, 0, static_cast<FT_F26Dot6>(std::lround(px_size * 64)), 72, 72) != 0) return false;
    }
  }

  // Lay the glyphs out on a baseline at 0 and find their inked box (26.6, y up).
  struct Placed {
    FT_Glyph glyph;
    FT_Pos x;
  };
  std::vector<Placed> glyphs;
  FT_Pos pen = 0;
  FT_BBox ink_box{0, 0, 0, 0};
  bool any = false;
  for (char32_t cp : code_points(utf8)) {
    if (FT_Load_Glyph(f.face, FT_Get_Char_Index(f.face, cp), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
    // The face has a single glyph slot that the next load overwrites, so each glyph is taken out
    // as an object of its own. These are freed at the end of the function.
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(f.face->glyph, &glyph) != 0) continue;
    FT_BBox box;
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_SUBPIXELS, &box);
    // A blank such as a space has no ink: it leaves the box alone but still advances the pen.
    if (box.xMax > box.xMin) {
      const FT_BBox moved{box.xMin + pen, box.yMin, box.xMax + pen, box.yMax};
      ink_box = any ? FT_BBox{std::min(ink_box.xMin, moved.xMin), std::min(ink_box.yMin, moved.yMin),
                              std::max(ink_box.xMax, moved.xMax), std::max(ink_box.yMax, moved.yMax)}
                    : moved;
      any = true;
    }
    glyphs.push_back({glyph, pen});
    pen += f.face->glyph->advance.x;
  }

  // The baseline origin in pixels that puts the inked box's centre on `centre`.
  const Vec2 c = to_pixel(centre);
  // Dividing by 128 halves the sum and converts 64ths to pixels in one go: edges at 64 and 1344
  // have their middle at 11 pixels. The vertical term is added because font y points up and
  // picture y down.
  const float origin_x = c.x - static_cast<float>(ink_box.xMin + ink_box.xMax) / 128.0f;
  const float origin_y = c.y + static_cast<float>(ink_box.yMin + ink_box.yMax) / 128.0f;
  // This becomes the stroker's radius, so the outline extends a full line width beyond the glyph,
  // where shade() puts half the line on each side of the edge.
  const float outline = ink.line.a > 0 ? ink.line_width * transform_.scale : 0;
  if (outline > 0)
    FT_Stroker_Set(f.stroker, static_cast<FT_Fixed>(std::lround(outline * 64)), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);

  const Filler filler(ink.fill);
  const Source line_source = source(ink.line);
  // The outline under every glyph first, then the fills, so outlines never cover a neighbour.
  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    if (pass == 1 && !visible(ink.fill)) break;
    for (const Placed& placed : glyphs) {
      // Stroking and rendering replace the glyph they are given, so they work on a copy and the
      // original remains for the second pass.
      FT_Glyph copy = nullptr;
      if (FT_Glyph_Copy(placed.glyph, &copy) != 0) continue;
      if (pass == 0 && FT_Glyph_Stroke(&copy, f.stroker, 1) != 0) continue;
      const float gx = origin_x + static_cast<float>(placed.x) / 64.0f;
      const float ix = std::floor(gx), iy = std::floor(origin_y);
      // The whole pixels go into the bitmap's position and the fraction is rendered into the
      // glyph, which keeps the spacing even: at 10.25 the glyph is placed at 10 and shifted by
      // 16/64. The y shift is negated for the font's upward axis.
      FT_Vector shift{static_cast<FT_Pos>(std::lround((gx - ix) * 64)),
                      static_cast<FT_Pos>(-std::lround((origin_y - iy) * 64))};
      if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, &shift, 1) != 0) {
        FT_Done_Glyph(copy);
        continue;
      }
      const auto* bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(copy);
      const FT_Bitmap& bm = bitmap_glyph->bitmap;
      // `top` of a FreeType bitmap counts upwards from the baseline to its first row, hence the
      // subtraction.
      const int left = static_cast<int>(ix) + bitmap_glyph->left, top = static_cast<int>(iy) - bitmap_glyph->top;
      for (unsigned row = 0; row < bm.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= target_.height) continue;
        for (unsigned col = 0; col < bm.width; ++col) {
          const int x = left + static_cast<int>(col);
          if (x < 0 || x >= target_.width) continue;
          // Rows are `pitch` bytes apart, which can differ from the width; the signed arithmetic
          // also allows a negative pitch.
          const std::uint8_t v = bm.buffer[static_cast<std::ptrdiff_t>(row) * bm.pitch + col];
          if (v == 0) continue;
          // The fill is evaluated in shape units, as in shade(), so one gradient runs across the
          // whole text and does not restart at each glyph.
          const Source colour =
              pass == 0 ? line_source : filler.at(to_local({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
          blend(pixel(x, y), colour, v / 255.0f);
        }
      }
      FT_Done_Glyph(copy);
    }
  }
  for (const Placed& placed : glyphs) FT_Done_Glyph(placed.glyph);
  return true;
}

}  // namespace pm
