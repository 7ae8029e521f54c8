#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fw {

// Euler angles in degrees, applied about Z, then X, then Y (fixed axes): R = Ry * Rx * Rz.
glm::quat eulerToQuat(const glm::vec3& degrees);
// The inverse, each angle in [0, 360).
glm::vec3 quatToEuler(const glm::quat& q);
// Wraps an angle into [0, 360).
float wrapDegrees(float degrees);

}  // namespace fw
