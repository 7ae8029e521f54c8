#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

// A flat mark on the ground under the node (scorch marks). Its size follows the node's X and
// Z scale; its spin is the node's yaw.
class Decal : public Component {
  FW_COMPONENT(Decal)
 public:
  std::string texture = "scorch";
  glm::vec4 tint{1.0f};
  glm::vec2 size{1.0f, 1.0f};
};

}  // namespace fw
