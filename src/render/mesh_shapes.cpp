#include "render/mesh_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/mat4.h"

namespace pm {

namespace {
constexpr float kPi = 3.14159265f;
constexpr int kSegments = 14;  // around the y axis
constexpr int kRings = 8;      // from pole to pole of a sphere

class Builder {
 public:
  std::uint16_t add(const MeshVertex& v) {
    mesh_.vertices.push_back(v);
    return static_cast<std::uint16_t>(mesh_.vertices.size() - 1);
  }
  // Winds the triangle counter-clockwise seen from the side its normals face,
  // so the renderer can skip faces turned away from the camera; drops
  // triangles with no area (at the poles).
  void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    const auto& v = mesh_.vertices;
    const Vec3 face = cross(v[b].position - v[a].position, v[c].position - v[a].position);
    if (dot(face, face) < 1e-14f) return;
    const bool outward = dot(face, v[a].normal + v[b].normal + v[c].normal) >= 0;
    mesh_.indices.insert(mesh_.indices.end(), {a, outward ? b : c, outward ? c : b});
  }
  void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  Mesh take() { return std::move(mesh_); }
  Mesh& mesh() { return mesh_; }

 private:
  Mesh mesh_;
};

// The picture reads upright and unmirrored from outside each upright face.
Mesh box() {
  Builder out;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const Vec3 up{0, 1, 0};
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.f, 1.f}) {
      const Vec3 n = axes[a] * sign, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const bool upright = a != 1;
      const Vec3 right = upright ? cross(n, up) : Vec3{1, 0, 0};
      auto corner = [&](float du, float dv) {
        const Vec3 p = (n + u * du + v * dv) * 0.5f;
        const Vec2 uv{dot(p, right) + 0.5f, 0.5f - (upright ? p.y : p.z)};
        return out.add({p, n, uv, upright ? 1.f : 0.f});
      };
      out.quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
    }
  return out.take();
}

// A surface of revolution through profile points (radius, height, normal
// radius part, normal height part), from bottom to top: one ring of vertices
// a point, the first one repeated at the seam so the picture wraps once.
struct ProfilePoint {
  float r, y, nr, ny;
};
void revolve(Builder& out, const std::vector<ProfilePoint>& profile, bool pictured) {
  const auto first = static_cast<std::uint16_t>(out.mesh().vertices.size());
  const float bottom = profile.front().y, top = profile.back().y;
  for (const ProfilePoint& p : profile)
    for (int i = 0; i <= kSegments; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / kSegments;
      const Vec3 pos{p.r * std::cos(a), p.y, p.r * std::sin(a)};
      const Vec3 n = normalized({p.nr * std::cos(a), p.ny, p.nr * std::sin(a)});
      const float v = top > bottom ? (top - p.y) / (top - bottom) : 0;
      out.add({pos, n, {1 - static_cast<float>(i) / kSegments, v}, pictured ? 1.f : 0.f});
    }
  const int ring = kSegments + 1;
  for (std::size_t k = 0; k + 1 < profile.size(); ++k)
    for (int i = 0; i < kSegments; ++i) {
      auto at = [&](std::size_t row, int col) { return static_cast<std::uint16_t>(first + row * ring + col); };
      out.quad(at(k, i), at(k, i + 1), at(k + 1, i + 1), at(k + 1, i));
    }
}

void add_hemisphere_points(std::vector<ProfilePoint>& pts, float radius, float height, float centre_y, bool top) {
  const int half = kRings / 2;
  for (int k = 0; k <= half; ++k) {
    // bottom cap: from the pole up to the equator; top cap: equator up to the pole.
    const float t = top ? static_cast<float>(k) / half : static_cast<float>(k) / half - 1;
    const float a = t * kPi / 2;
    pts.push_back({radius * std::cos(a), centre_y + height * std::sin(a), std::cos(a) * height / radius,
                   std::sin(a)});
  }
}

Mesh capsule(const Vec3& s) {
  const float radius = std::max(s.x, s.z) * 0.5f;
  const float half_body = std::max(0.f, s.y * 0.5f - radius);
  std::vector<ProfilePoint> pts;
  add_hemisphere_points(pts, radius, radius, -half_body, false);
  add_hemisphere_points(pts, radius, radius, half_body, true);
  Builder out;
  revolve(out, pts, false);
  Mesh m = out.take();
  // Non-round capsules (x differs from z) stretch around the axis.
  const float sx = radius > 0 ? s.x * 0.5f / radius : 1, sz = radius > 0 ? s.z * 0.5f / radius : 1;
  for (auto& v : m.vertices) {
    v.position.x *= sx;
    v.position.z *= sz;
  }
  return m;
}

Mesh sphere() {
  std::vector<ProfilePoint> pts;
  for (int k = 0; k <= kRings; ++k) {
    const float a = -kPi / 2 + kPi * static_cast<float>(k) / kRings;
    pts.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), std::cos(a), std::sin(a)});
  }
  Builder out;
  revolve(out, pts, false);
  return out.take();
}

// Half a sphere standing on its flat side, which is closed: the bottom of
// the box is the flat face, the top its pole.
Mesh dome() {
  std::vector<ProfilePoint> pts;
  add_hemisphere_points(pts, 0.5f, 1, -0.5f, true);
  Builder out;
  revolve(out, pts, false);
  revolve(out, {{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}}, false);
  return out.take();
}

Mesh cylinder() {
  Builder out;
  revolve(out, {{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}}, false);
  revolve(out, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, true);
  revolve(out, {{0.5f, 0.5f, 0, 1}, {0, 0.5f, 0, 1}}, false);
  return out.take();
}

Mesh plane() {
  Builder out;
  const Vec3 n{0, 1, 0};
  // Read from above and in front (the far edge up), as a sticker on a prize's top is.
  auto corner = [&](float x, float z) { return out.add({{x, 0, z}, n, {0.5f - x, z + 0.5f}, 1}); };
  out.quad(corner(-0.5f, -0.5f), corner(-0.5f, 0.5f), corner(0.5f, 0.5f), corner(0.5f, -0.5f));
  return out.take();
}

Mesh unit_mesh(MeshShape shape) {
  switch (shape) {
    case MeshShape::box: return box();
    case MeshShape::sphere: return sphere();
    case MeshShape::cylinder: return cylinder();
    case MeshShape::plane: return plane();
    case MeshShape::dome: return dome();
    case MeshShape::capsule: break;
  }
  return {};
}
}  // namespace

Mesh build_mesh(MeshShape shape, const Vec3& size) {
  if (shape == MeshShape::capsule) return capsule(size);
  Mesh m = unit_mesh(shape);
  if (size == Vec3{1, 1, 1}) return m;
  auto inverse = [](float s) { return std::abs(s) > 1e-6f ? 1 / s : 1.f; };
  for (auto& v : m.vertices) {
    v.position = {v.position.x * size.x, v.position.y * size.y, v.position.z * size.z};
    v.normal = normalized({v.normal.x * inverse(size.x), v.normal.y * inverse(size.y), v.normal.z * inverse(size.z)});
  }
  return m;
}

}  // namespace pm
