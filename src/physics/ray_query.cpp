/*
 * Finds the nearest non-trigger collider along a ray by solving for the crossing with its shape.
 * cast_ray makes the direction unit length, rules out distant colliders with a bounding sphere,
 * then turns the ray into the collider's own frame for shape_hit. Capsules and cylinders are
 * assembled from side and end pieces, the smallest distance winning. Since the direction stays
 * unit length throughout, distances compare directly between colliders.
 */
#include "physics/ray_query.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/mat4.h"
#include "physics/physics.h"
#include "physics/physics_world.h"

namespace pm {

namespace {

// Infinity marks a miss, so std::min over a shape's pieces picks a real hit without special cases.
constexpr float kNone = std::numeric_limits<float>::infinity();

// The nearest t >= 0 with |o + t d| = r around the origin, or kNone.
float sphere_hit(const Vec3& o, const Vec3& d, float r) {
  // With d of unit length, t solves t*t + 2bt + c = 0. From z = -3 towards +z with r = 1: b = -3,
  // c = 8, disc = 1, so t = 2.
  const float b = dot(o, d), c = dot(o, o) - r * r;
  const float disc = b * b - c;
  if (disc < 0) return kNone;
  const float s = std::sqrt(disc);
  if (-b - s >= 0) return -b - s;
  return -b + s >= 0 && c <= 0 ? 0 : kNone;  // starting inside counts as a hit at once
}

// An upright cylinder's side (radius r, |y| <= h), without its caps.
float side_hit(const Vec3& o, const Vec3& d, float r, float h) {
  const float a = d.x * d.x + d.z * d.z;
  if (a < 1e-12f) return kNone;
  const float b = o.x * d.x + o.z * d.z, c = o.x * o.x + o.z * o.z - r * r;
  const float disc = b * b - a * c;
  if (disc < 0) return kNone;
  // Only the nearer crossing is tried; a ray entering through an end is left to the caps or end
  // spheres.
  const float t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || std::abs(o.y + t * d.y) > h) return kNone;
  return t;
}

// A flat disc at height y, radius r, facing along y.
float cap_hit(const Vec3& o, const Vec3& d, float y, float r) {
  if (std::abs(d.y) < 1e-12f) return kNone;
  const float t = (y - o.y) / d.y;
  if (t < 0) return kNone;
  const float x = o.x + t * d.x, z = o.z + t * d.z;
  return x * x + z * z <= r * r ? t : kNone;
}

float box_hit(const Vec3& o, const Vec3& d, const Vec3& half) {
  float lo = 0, hi = kNone;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces, so there is no crossing to divide for; the origin must
    // already lie between them.
    if (std::abs(ds[i]) < 1e-12f) {
      if (std::abs(os[i]) > hs[i]) return kNone;
      continue;
    }
    float t0 = (-hs[i] - os[i]) / ds[i], t1 = (hs[i] - os[i]) / ds[i];
    if (t0 > t1) std::swap(t0, t1);
    // lo is the latest entry and hi the earliest exit. lo starts at 0, so an origin inside the box
    // hits at 0.
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi) return kNone;
  }
  return lo;
}

// The ray in the collider's own frame (origin o, unit direction d).
float shape_hit(const Collider& c, const Vec3& o, const Vec3& d) {
  const Vec3 s = c.object().scale();
  const float tiny = 1e-3f;
  // abs copes with mirrored scales, and the floor gives a flat collider some thickness.
  const Vec3 size{std::max(std::abs(c.size.x * s.x), tiny), std::max(std::abs(c.size.y * s.y), tiny),
                  std::max(std::abs(c.size.z * s.z), tiny)};
  switch (c.shape) {
    case ColliderShape::sphere: return sphere_hit(o, d, std::min({size.x, size.y, size.z}) / 2);
    case ColliderShape::capsule: {
      // A size of (1, 2, 1) gives r = 0.5 and h = 0.5, putting the end spheres at y = 0.5 and
      // -0.5; a height below 2r leaves just a sphere.
      const float r = std::min(size.x, size.z) / 2, h = std::max(size.y - 2 * r, 0.f) / 2;
      return std::min({side_hit(o, d, r, h), sphere_hit(o - Vec3{0, h, 0}, d, r), sphere_hit(o + Vec3{0, h, 0}, d, r)});
    }
    case ColliderShape::cylinder: {
      const float r = size.x / 2, h = size.y / 2;
      return std::min({side_hit(o, d, r, h), cap_hit(o, d, h, r), cap_hit(o, d, -h, r)});
    }
    case ColliderShape::box: break;
  }
  return box_hit(o, d, size * 0.5f);
}

bool beneath(const GameObject& o, const GameObject* ancestor) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace

std::optional<RayHit> cast_ray(const Engine& engine, const Vec3& origin, const Vec3& direction, float max_distance,
                               const GameObject* ignore) {
  const float length = std::sqrt(dot(direction, direction));
  // Phrased as a negation so that a NaN length is refused as well as zero.
  if (!(length > 0) || !is_finite(origin)) return std::nullopt;
  const Vec3 d = direction * (1 / length);
  std::optional<RayHit> best;
  for (const Collider* collider : engine.physics().colliders()) {
    const auto& c = *collider;
    const GameObject& o = c.object();
    if (c.trigger || o.removal_requested() || !o.shown() || (ignore && beneath(o, ignore))) continue;
    const Vec3 s = o.scale();
    const Vec3 offset{c.center.x * s.x, c.center.y * s.y, c.center.z * s.z};
    const Vec3 at = o.position();
    // Most colliders lie well off the ray: a bounding sphere round the shape
    // and its offset rules them out before any turning.
    const Vec3 half{c.size.x * s.x * 0.5f, c.size.y * s.y * 0.5f, c.size.z * s.z * 0.5f};
    const float reach = std::sqrt(dot(half, half)) + std::sqrt(dot(offset, offset));
    const Vec3 to = at - origin;
    const float along = dot(to, d);
    // The first test compares the squared distance from the ray's line; the others drop shapes
    // wholly behind the origin or beyond the end.
    if (dot(to, to) - along * along > reach * reach || along < -reach || along > max_distance + reach) continue;
    const Quat q = o.rotation(), back = q.conjugate();
    const Vec3 centre = at + q.rotate(offset);
    // Rotation keeps lengths, so t found in the local frame is also the world distance.
    const float t = shape_hit(c, back.rotate(origin - centre), back.rotate(d));
    // On a tie the earlier collider in creation order stays, which keeps the answer repeatable.
    if (t > max_distance || (best && t >= best->distance)) continue;
    best = RayHit{origin + d * t, t, &c};
  }
  return best;
}

}  // namespace pm
