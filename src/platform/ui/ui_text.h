#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/render/text_layout.h"
#include "platform/scene/component.h"

namespace fw {

// A text label in its rectangle: centred vertically, aligned horizontally by `align`.
// Labels let touches through unless they are made ray-cast targets.
class UiText : public Component {
  FW_COMPONENT(UiText)
 public:
  std::string text;
  glm::vec4 color{1.0f};
  float fontSize = 32.0f;  // reference units
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool raycastTarget = false;
};

}  // namespace fw
