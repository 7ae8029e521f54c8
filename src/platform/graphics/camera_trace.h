#pragma once
#include <glm/glm.hpp>

namespace fw {

class World;

// Writes a "camera" record to the world's trace whenever the active camera has moved, turned
// or changed its field of view since the last record, at most once per frame: world position,
// world Euler angles and vertical field of view, so a run can be checked from outside. Run it
// as a world system, after the components have stepped.
class CameraTrace {
 public:
  void operator()(World& world);

 private:
  bool written_ = false;
  glm::vec3 pos_{0.0f};
  glm::vec3 euler_{0.0f};
  float fov_ = 0.0f;
};

}  // namespace fw
