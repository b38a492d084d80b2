/*
 * Builds, blends and reads back rotations as quaternions. from_euler composes three axis_angle
 * turns and to_euler undoes exactly that order, so the two must change together. to_euler expects
 * a unit quaternion; slerp normalises its own result.
 */
#include "engine/math.h"

namespace pm {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// fmod keeps the sign, so -30 becomes 330. The last test catches a tiny negative such as -1e-9,
// which rounds to exactly 360 once 360 is added.
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

Quat Quat::axis_angle(const Vec3& axis, float degrees) {
  float h = degrees * kDegToRad * 0.5f;
  float s = std::sin(h);
  return {std::cos(h), axis.x * s, axis.y * s, axis.z * s};
}

// The rightmost factor acts first, hence z stands last.
Quat Quat::from_euler(const Vec3& d) {
  return axis_angle({0, 1, 0}, d.y) * axis_angle({1, 0, 0}, d.x) * axis_angle({0, 0, 1}, d.z);
}

Vec3 Quat::to_euler() const {
  // Inverse of from_euler (R = Ry * Rx * Rz), in double: asin loses too much
  // near a pitch of +-90 degrees in float.
  const double W = w, X = x, Y = y, Z = z;
  double sin_x = 2.0 * (W * X - Y * Z);
  double cos_x_sin_y = 2.0 * (X * Z + W * Y), cos_x_cos_y = 1.0 - 2.0 * (X * X + Y * Y);
  double cos_x = std::hypot(cos_x_sin_y, cos_x_cos_y);
  double ex = std::atan2(sin_x, cos_x);
  double ey, ez;
  if (cos_x > 1e-6) {
    ey = std::atan2(cos_x_sin_y, cos_x_cos_y);
    ez = std::atan2(2.0 * (X * Y + W * Z), 1.0 - 2.0 * (X * X + Z * Z));
  } else {  // gimbal lock: put the whole turn into y
    ey = std::atan2(-2.0 * (X * Z - W * Y), 1.0 - 2.0 * (Y * Y + Z * Z));
    ez = 0;
  }
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  return {wrap360(static_cast<float>(ex * kDeg)), wrap360(static_cast<float>(ey * kDeg)),
          wrap360(static_cast<float>(ez * kDeg))};
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // q and -q are the same rotation; flipping b takes the shorter arc.
  if (dot < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    dot = -dot;
  }
  float wa, wb;
  // For nearly equal rotations sin(theta) nears 0 and rounding may push dot past 1, where acos
  // gives NaN, so linear weights are used.
  if (dot > 0.9995f) {
    wa = 1 - t;
    wb = t;
  } else {
    float theta = std::acos(dot);
    float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  Quat r{wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
  float n = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
  return {r.w / n, r.x / n, r.y / n, r.z / n};
}

}  // namespace pm
