#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

// The root of a UI tree. Layout happens on a reference resolution that is scaled to the screen:
// the scale blends, in log space, between fitting the reference width (match 0) and fitting the
// reference height (match 1), so a layout keeps its proportions on phones of every shape.
// Canvas units have their origin at the bottom left, y up; screen pixels at the top left, y down.
class UiCanvas : public Component {
  FW_COMPONENT(UiCanvas)
 public:
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;

  // Pixels per canvas unit on a screen of that size.
  float scaleFactor(glm::vec2 screenSize) const;
  // The canvas in its own units: the screen divided by the scale.
  glm::vec2 canvasSize(glm::vec2 screenSize) const { return screenSize / scaleFactor(screenSize); }
  glm::vec2 screenToCanvas(glm::vec2 px, glm::vec2 screenSize) const;
  glm::vec2 canvasToScreen(glm::vec2 p, glm::vec2 screenSize) const;
};

}  // namespace fw
