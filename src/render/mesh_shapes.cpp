#include "render/mesh_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/mat4.h"

namespace pm {

namespace {
constexpr float kPi = 3.14159265f;
constexpr int kSegments = 14;  // around the y axis
constexpr int kRings = 8;      // from pole to pole of a sphere

// Every triangle winds counter-clockwise seen from the side its normals face,
// so that the renderer can skip the faces turned away from the camera.
void add_triangle(std::vector<MeshVertex>& out, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
  const Vec3 face = cross(b.position - a.position, c.position - a.position);
  const bool outward = dot(face, a.normal + b.normal + c.normal) >= 0;
  out.push_back(a);
  out.push_back(outward ? b : c);
  out.push_back(outward ? c : b);
}
void add_quad(std::vector<MeshVertex>& out, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
              const MeshVertex& d) {
  add_triangle(out, a, b, c);
  add_triangle(out, a, c, d);
}

std::vector<MeshVertex> box(const Vec3& s) {
  std::vector<MeshVertex> out;
  const Vec3 h = s * 0.5f;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.f, 1.f}) {
      const Vec3 n = axes[a] * sign, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      auto corner = [&](float du, float dv) {
        Vec3 p = n + u * du + v * dv;
        return MeshVertex{{p.x * h.x, p.y * h.y, p.z * h.z}, n};
      };
      add_quad(out, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
    }
  return out;
}

// A ring point at angle index i, radius r, height y, with the given normal tilt.
Vec3 around(int i, float r, float y) {
  const float a = 2 * kPi * static_cast<float>(i) / kSegments;
  return {r * std::cos(a), y, r * std::sin(a)};
}

// A surface of revolution through profile points (radius, height, normal
// radius part, normal height part), from bottom to top.
struct ProfilePoint {
  float r, y, nr, ny;
};
void revolve(std::vector<MeshVertex>& out, const std::vector<ProfilePoint>& profile) {
  for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
    const ProfilePoint& p = profile[k];
    const ProfilePoint& q = profile[k + 1];
    for (int i = 0; i < kSegments; ++i) {
      auto vertex = [&](const ProfilePoint& pp, int j) {
        Vec3 pos = around(j, pp.r, pp.y);
        Vec3 n = around(j, pp.nr, pp.ny);
        return MeshVertex{pos, normalized(n)};
      };
      const MeshVertex a = vertex(p, i), b = vertex(p, i + 1), c = vertex(q, i + 1), d = vertex(q, i);
      if (p.r > 1e-6f && q.r > 1e-6f) add_quad(out, a, b, c, d);
      else if (p.r > 1e-6f) add_triangle(out, a, b, d);
      else add_triangle(out, a, c, d);
    }
  }
}

void add_hemisphere_points(std::vector<ProfilePoint>& pts, float radius, float centre_y, bool top) {
  const int half = kRings / 2;
  for (int k = 0; k <= half; ++k) {
    // bottom cap: from the pole up to the equator; top cap: equator up to the pole.
    const float t = top ? static_cast<float>(k) / half : static_cast<float>(k) / half - 1;
    const float a = t * kPi / 2;
    pts.push_back({radius * std::cos(a), centre_y + radius * std::sin(a), std::cos(a), std::sin(a)});
  }
}

std::vector<MeshVertex> capsule(const Vec3& s) {
  const float radius = std::max(s.x, s.z) * 0.5f;
  const float half_body = std::max(0.f, s.y * 0.5f - radius);
  std::vector<ProfilePoint> pts;
  add_hemisphere_points(pts, radius, -half_body, false);
  add_hemisphere_points(pts, radius, half_body, true);
  std::vector<MeshVertex> out;
  revolve(out, pts);
  // Non-round capsules (x differs from z) stretch around the axis.
  const float sx = radius > 0 ? s.x * 0.5f / radius : 1, sz = radius > 0 ? s.z * 0.5f / radius : 1;
  for (auto& v : out) {
    v.position.x *= sx;
    v.position.z *= sz;
  }
  return out;
}

std::vector<MeshVertex> sphere(const Vec3& s) {
  std::vector<ProfilePoint> pts;
  for (int k = 0; k <= kRings; ++k) {
    const float a = -kPi / 2 + kPi * static_cast<float>(k) / kRings;
    pts.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), std::cos(a), std::sin(a)});
  }
  std::vector<MeshVertex> out;
  revolve(out, pts);
  for (auto& v : out) v.position = {v.position.x * s.x, v.position.y * s.y, v.position.z * s.z};
  return out;
}

std::vector<MeshVertex> cylinder(const Vec3& s) {
  std::vector<MeshVertex> out;
  revolve(out, {{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}});
  revolve(out, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}});
  revolve(out, {{0.5f, 0.5f, 0, 1}, {0, 0.5f, 0, 1}});
  for (auto& v : out) v.position = {v.position.x * s.x, v.position.y * s.y, v.position.z * s.z};
  return out;
}

std::vector<MeshVertex> plane(const Vec3& s) {
  std::vector<MeshVertex> out;
  const Vec3 n{0, 1, 0};
  const float hx = s.x * 0.5f, hz = s.z * 0.5f;
  add_quad(out, {{-hx, 0, -hz}, n}, {{-hx, 0, hz}, n}, {{hx, 0, hz}, n}, {{hx, 0, -hz}, n});
  return out;
}
}  // namespace

std::vector<MeshVertex> build_mesh(MeshShape shape, const Vec3& size) {
  switch (shape) {
    case MeshShape::box: return box(size);
    case MeshShape::sphere: return sphere(size);
    case MeshShape::capsule: return capsule(size);
    case MeshShape::cylinder: return cylinder(size);
    case MeshShape::plane: return plane(size);
  }
  return {};
}

}  // namespace pm
