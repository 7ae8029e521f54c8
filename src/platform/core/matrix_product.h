#pragma once
#include <glm/glm.hpp>

namespace fw {

// a·b with glm's sums in glm's order (column j of the result is ((a0·b0j + a1·b1j) + a2·b2j) +
// a3·b3j), so the result is glm's to the bit; held in registers, where glm's own operator goes
// through memory.
inline glm::mat4 productInGlmOrder(const glm::mat4& a, const glm::mat4& b) {
  glm::mat4 r;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) r[j][i] = a[0][i] * b[j][0] + a[1][i] * b[j][1] + a[2][i] * b[j][2] + a[3][i] * b[j][3];
  return r;
}

}  // namespace fw
