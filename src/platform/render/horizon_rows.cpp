#include "platform/render/horizon_rows.h"

#include <cmath>

namespace fw {

int firstRowAbove(const glm::mat4& view, float tanHalfX, float tanHalfY, int height, float elevation) {
  // The view ray through a pixel is right * x tanHalfX + up * y tanHalfY - back (x, y in -1..1),
  // and its world up part is that of those three axes.
  const float rightY = view[1][0], upY = view[1][1], backY = view[1][2];
  for (int row = height - 1; row >= 0; --row) {
    const float y = (float(row) + 0.5f) / float(height) * 2.0f - 1.0f;
    // The least up part along the row, and the longest or shortest ray to divide it by.
    const float rise = upY * y * tanHalfY - backY - std::fabs(rightY) * tanHalfX;
    const float across = 1.0f + y * y * tanHalfY * tanHalfY;
    const float length = std::sqrt(rise >= 0.0f ? across + tanHalfX * tanHalfX : across);
    if (rise / length < elevation) return row + 1;
  }
  return 0;
}

}  // namespace fw
