#pragma once
// The per-frame uniform block every program sees as "Frame" (std140): camera matrices and the
// night environment. The layout here must match kCommonGlsl in shaders_common.cpp.
#include <glm/glm.hpp>

namespace fw::gl {

struct FrameUniforms {
  glm::mat4 view{1.0f};
  glm::mat4 proj{1.0f};
  glm::mat4 viewProj{1.0f};
  glm::vec4 camPosTime{0.0f};      // xyz camera position, w running time
  glm::vec4 moonDirStars{0.0f};    // xyz towards the moon, w star brightness
  glm::vec4 moonColorFog{0.0f};    // rgb moonlight, w fog density
  glm::vec4 ambientSky{0.0f};      // rgb, w unused
  glm::vec4 ambientGroundNear{0.0f};  // rgb, w near plane
  glm::vec4 horizonGlowFar{0.0f};  // rgb, w far plane
  glm::vec4 lens{0.0f};            // tan(half fov x), tan(half fov y), radians per pixel, scene scale
};
static_assert(sizeof(FrameUniforms) == 3 * 64 + 7 * 16, "std140 layout");

}  // namespace fw::gl
