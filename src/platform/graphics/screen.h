#pragma once
#include <glm/glm.hpp>

namespace fw {

// The drawable size in pixels; the app updates it when the window changes. `safeInsets` are the
// pixels along each edge (left, top, right, bottom) that the system covers (a notch, rounded
// corners, a gesture bar); UI safe areas keep clear of them.
struct Screen {
  int width = 1280;
  int height = 720;
  glm::vec4 safeInsets{0.0f};
  float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
};

}  // namespace fw
