/*
 * Checks the conversion between Euler angles in degrees and quaternions against plain matrix
 * products. Angles are applied Z, X, then Y, and read back into the range from 0 up to but not
 * including 360. Where angles are ambiguous, the rotations are compared instead.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/euler.h"

namespace fw {
namespace {

glm::mat3 axisRotation(int axis, float deg) {
  glm::vec3 a(0.0f);
  a[axis] = 1.0f;
  return glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(deg), a));
}

void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

TEST(Euler, AppliesZThenXThenYAboutFixedAxes) {
  const glm::vec3 e(20.0f, 35.0f, -50.0f);
  // Matrix products act from right to left on a vector, so the Z turn written last is applied
  // first.
  const glm::mat3 expected = axisRotation(1, e.y) * axisRotation(0, e.x) * axisRotation(2, e.z);
  const glm::mat3 got = glm::mat3_cast(eulerToQuat(e));
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(got[c][r], expected[c][r], 1e-5f);
}

TEST(Euler, ReadsBackInZeroTo360) {
  struct Case {
    glm::vec3 in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},        {{-10, 0, 0}, {350, 0, 0}},     {{30, 0, 0}, {30, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},    {{10, 200, -30}, {10, 200, 330}}, {{-45, 720, 15}, {315, 0, 15}},
      {{0, 359.5f, 0}, {0, 359.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    const glm::vec3 back = quatToEuler(eulerToQuat(c.in));
    expectNear(back, c.out);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
}

TEST(Euler, GimbalPoseStillRoundTripsTheRotation) {
  const glm::quat q = eulerToQuat({90.0f, 40.0f, 0.0f});
  const glm::quat back = eulerToQuat(quatToEuler(q));
  // At 90 degrees of pitch the Y and Z turns share an axis, so other angles may come back for the
  // same rotation. q and -q are also the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f);
}

TEST(Euler, WrapDegreesNeverReturns360) {
  EXPECT_FLOAT_EQ(wrapDegrees(360.0f), 0.0f);
  // In float, 360 - 1e-9 rounds to exactly 360, so adding a turn is not enough and the result has
  // to be brought back to 0.
  EXPECT_FLOAT_EQ(wrapDegrees(-1e-9f), 0.0f);
  EXPECT_FLOAT_EQ(wrapDegrees(-90.0f), 270.0f);
}

}  // namespace
}  // namespace fw
