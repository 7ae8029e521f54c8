#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

// A text label in its rectangle.
class UiText : public Component {
  FW_COMPONENT(UiText)
 public:
  std::string text;
  glm::vec4 color{1.0f};
  float fontSize = 32.0f;  // reference units
  TextAlign align = TextAlign::Center;
  bool bold = false;
};

}  // namespace fw
