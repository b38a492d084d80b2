/*
 * Converts rotations between axis-angle, Euler degrees and quaternions, and blends quaternions.
 * Euler turns apply z first, then x, then y, and to_euler undoes that order.
 */
#include "platform/math.h"

#include <algorithm>

namespace pm {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative such as -1e-9 plus 360 rounds to 360 itself; this brings it back to 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

// The axis must be of unit length for the result to be a unit quaternion.
Quat Quat::axis_angle(const Vec3& axis, float degrees) {
  float h = degrees * kDegToRad * 0.5f;
  float s = std::sin(h);
  return {std::cos(h), axis.x * s, axis.y * s, axis.z * s};
}

Quat Quat::from_euler(const Vec3& d) {
  return axis_angle({0, 1, 0}, d.y) * axis_angle({1, 0, 0}, d.x) * axis_angle({0, 0, 1}, d.z);
}

Vec3 Quat::to_euler() const {
  // Inverse of from_euler (R = Ry * Rx * Rz).
  float sin_x = 2.0f * (w * x - y * z);
  // Rounding can push the value just past 1, where asin would give NaN.
  sin_x = std::clamp(sin_x, -1.0f, 1.0f);
  float ex = std::asin(sin_x);
  float ey, ez;
  if (std::fabs(sin_x) < 0.99999f) {
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  } else {  // gimbal lock: put the whole turn into y
    // Near x = 90, y and z turn about the same line, so only their difference survives: (90, 30,
    // 10) comes back as (90, 20, 0).
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  }
  return {wrap360(ex * kRadToDeg), wrap360(ey * kRadToDeg), wrap360(ez * kRadToDeg)};
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  if (dot < 0) {
    // q and -q are the same rotation; flipping one takes the shorter arc.
    b = {-b.w, -b.x, -b.y, -b.z};
    dot = -dot;
  }
  float wa, wb;
  // sin(theta) is close to 0 here, so plain linear weights avoid the division; the normalising
  // below restores unit length.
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
