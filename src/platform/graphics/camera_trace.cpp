/*
 * Keeps the last pose and field of view it wrote and compares the active camera with them exactly,
 * so a still camera adds nothing to the trace.
 */
#include "platform/graphics/camera_trace.h"

#include "platform/graphics/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void CameraTrace::operator()(World& world) {
  if (!world.tracing()) return;
  const Camera* cam = activeCamera(world);
  if (!cam) return;
  const glm::vec3 pos = cam->node().position();
  const glm::vec3 euler = cam->node().eulerAngles();
  const float fov = cam->fieldOfView;
  // The flag forces the first record whatever the stored starting values are.
  if (written_ && pos == pos_ && euler == euler_ && fov == fov_) return;
  written_ = true;
  pos_ = pos;
  euler_ = euler;
  fov_ = fov;
  world.trace("camera", {{"pos", {pos.x, pos.y, pos.z}}, {"euler", {euler.x, euler.y, euler.z}}, {"fov", fov}});
}

}  // namespace fw
