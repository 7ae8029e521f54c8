#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

class World;

// The rendering camera: looks along its node's forward (+Z) axis with a vertical field of
// view. Aspect ratio and screen conversions use the Screen service.
class Camera : public Component {
  FW_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 2000.0f;

  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  // Pixels (origin top left, y down) to viewport units: 0 to 1 across the screen, y up.
  glm::vec2 screenToViewport(const glm::vec2& px) const;
  // The world-space ray through a pixel.
  void screenRay(const glm::vec2& px, glm::vec3& origin, glm::vec3& direction) const;
  // World point to pixels; z is the distance along the view axis (negative: behind).
  glm::vec3 worldToScreen(const glm::vec3& p) const;
  // Left-handed view (camera looks down +Z) expressed for a right-handed projection.
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
};

// The camera the scene is drawn through: the first enabled camera on an active node.
Camera* activeCamera(const World& world);

}  // namespace fw
