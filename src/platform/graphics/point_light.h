#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

enum class LightRenderMode { PerPixel = 0, PerVertex = 1 };

// A dynamic point light at the node's world position. Switched off by disabling it.
class PointLight : public Component {
  FW_COMPONENT(PointLight)
 public:
  glm::vec3 color{1.0f, 0.8f, 0.5f};
  float intensity = 1.0f;
  float range = 10.0f;
  LightRenderMode renderMode = LightRenderMode::PerPixel;
};

}  // namespace fw
