/*
 * Converts between angles in degrees and rotations, going back through the matrix whose entries
 * isolate each angle.
 */
#include "platform/core/euler.h"

#include <cmath>

namespace fw {

glm::quat eulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

float wrapDegrees(float a) {
  float w = std::fmod(a, 360.0f);
  if (w < 0.0f) w += 360.0f;
  // fmod of a tiny negative number can round up to exactly 360.
  if (w >= 360.0f) w -= 360.0f;
  return w;
}

glm::vec3 quatToEuler(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  auto at = [&](int row, int col) { return m[col][row]; };
  // In Ry * Rx * Rz this entry is -sin(x), so x comes out between -90 and 90 before wrapping.
  const float s = -at(1, 2);
  float x, y, z;
  // Near ±90 degrees cos(x) vanishes and y and z turn about the same axis, so z is set to 0 and y
  // takes the whole turn: (90, 30, 10) comes back as (90, 20, 0).
  if (std::abs(s) > 0.99999f) {
    x = std::copysign(90.0f, s);
    z = 0.0f;
    y = glm::degrees(std::atan2(-at(2, 0), at(0, 0)));
  } else {
    x = glm::degrees(std::asin(s));
    y = glm::degrees(std::atan2(at(0, 2), at(2, 2)));
    z = glm::degrees(std::atan2(at(1, 0), at(1, 1)));
  }
  return {wrapDegrees(x), wrapDegrees(y), wrapDegrees(z)};
}

}  // namespace fw
