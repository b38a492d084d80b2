// Small vector and rotation types of the engine. Rotations are authored and
// read as Euler angles in degrees, applied in the order z, x, y (roll, pitch,
// yaw), which is the convention every scene file and component uses.
#pragma once

#include <cmath>

namespace pm {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

inline bool is_finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Quat {
  float w = 1, x = 0, y = 0, z = 0;

  Quat operator*(const Quat& o) const {
    return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
  }
  Quat conjugate() const { return {w, -x, -y, -z}; }
  Vec3 rotate(const Vec3& v) const {
    Quat p{0, v.x, v.y, v.z};
    Quat r = *this * p * conjugate();
    return {r.x, r.y, r.z};
  }
  static Quat axis_angle(const Vec3& axis, float degrees);
  // Euler angles in degrees, applied z first, then x, then y.
  static Quat from_euler(const Vec3& degrees);
  // The Euler angles of this rotation, each in [0, 360).
  Vec3 to_euler() const;
  // Spherical interpolation the shortest way round.
  static Quat slerp(Quat a, Quat b, float t);
};

}  // namespace pm
