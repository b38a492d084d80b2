// Column-major 4x4 matrices for the renderer, in the layout OpenGL reads.
#pragma once

#include <array>
#include <cmath>

#include "engine/math.h"

namespace pm {

// Starts as the identity. trs, view and ortho rely on that: they set only the cells they need and
// keep the bottom row 0, 0, 0, 1.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Columns are contiguous: at(0, 3), the x translation, is m[12].
  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }

  // Points are columns, so in a * b the transform b applies first.
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
        r.at(i, j) = s;
      }
    return r;
  }
  // Takes w as 1 and ignores the bottom row, so it does no perspective divide; it suits trs and
  // view results.
  Vec3 transform_point(const Vec3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }

  // Scale, then rotate, then translate.
  static Mat4 trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r;
    // Each column is where a local axis lands after the turn, stretched by that axis's scale.
    const Vec3 ax = q.rotate({1, 0, 0}), ay = q.rotate({0, 1, 0}), az = q.rotate({0, 0, 1});
    const Vec3 cols[3] = {ax * s.x, ay * s.y, az * s.z};
    for (int c = 0; c < 3; ++c) {
      r.at(0, c) = cols[c].x;
      r.at(1, c) = cols[c].y;
      r.at(2, c) = cols[c].z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  // The view of a camera at `eye` turned by `q`, for a left-handed world: the
  // camera's +z is forward. The result is a right-handed eye space looking
  // down -z, as OpenGL expects.
  static Mat4 view(const Vec3& eye, const Quat& q) {
    const Vec3 right = q.rotate({1, 0, 0}), up = q.rotate({0, 1, 0}), fwd = q.rotate({0, 0, 1});
    Mat4 r;
    // Camera axes as rows invert the rotation, provided `q` has unit length.
    const Vec3 rows[3] = {right, up, fwd * -1.f};
    for (int i = 0; i < 3; ++i) {
      r.at(i, 0) = rows[i].x;
      r.at(i, 1) = rows[i].y;
      r.at(i, 2) = rows[i].z;
      // Moves the eye to the origin. With the eye at (0,0,-10) and no turn, the world origin gets
      // z = -10, ten units ahead.
      r.at(i, 3) = -(rows[i].x * eye.x + rows[i].y * eye.y + rows[i].z * eye.z);
    }
    return r;
  }
  static Mat4 perspective(float fov_y_degrees, float aspect, float near_plane, float far_plane) {
    // Dividing by 360 halves the angle as well as converting it: 90 degrees gives tan(45), so f is
    // about 1.
    const float f = 1.0f / std::tan(fov_y_degrees * 3.14159265f / 360.0f);
    Mat4 r;
    // The identity's 1 in the last cell must go, so that w becomes exactly -z.
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // After the divide, near lands on -1 and far on 1. Planes 1 and 3 give -2 and -3 here: z = -1
    // yields -1/1, z = -3 yields 3/3.
    r.at(2, 2) = (far_plane + near_plane) / (near_plane - far_plane);
    r.at(2, 3) = 2 * far_plane * near_plane / (near_plane - far_plane);
    r.at(3, 2) = -1;
    return r;
  }
  // Maps left..right and bottom..top to -1..1: for 0..800, x = 800 gives 2 - 1 = 1. Opposite edges
  // must differ. z is only negated.
  static Mat4 ortho(float left, float right, float bottom, float top) {
    Mat4 r;
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -1;
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    return r;
  }
};

inline Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalized(const Vec3& v) {
  const float l = std::sqrt(dot(v, v));
  // A zero vector has no direction; it gives +y instead of dividing by zero.
  return l > 0 ? v * (1 / l) : Vec3{0, 1, 0};
}

}  // namespace pm
