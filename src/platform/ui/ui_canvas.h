#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

// How a canvas scales its reference resolution to the screen.
enum class CanvasScaleMode : uint8_t {
  // Blends, in log space, between fitting the reference width (match 0) and the reference
  // height (match 1): on a screen of another shape part of the reference may fall outside.
  MatchWidthOrHeight = 0,
  // The whole reference always fits: the canvas grows along the screen's longer side, so
  // anchored edges move apart on tall phones and nothing is cut off.
  Expand = 1,
};

// The root of a UI tree. Layout happens on a reference resolution that is scaled to the screen
// by `scaleMode`; with `turnWithScreen` a portrait reference is read as landscape on a screen
// wider than tall (and the other way round), so text keeps its size when the phone turns.
// Canvas units have their origin at the bottom left, y up; screen pixels at the top left, y down.
class UiCanvas : public Component {
  FW_COMPONENT(UiCanvas)
 public:
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;
  bool turnWithScreen = false;

  // The reference resolution in use on a screen of that size.
  glm::vec2 reference(glm::vec2 screenSize) const;

  // Pixels per canvas unit on a screen of that size.
  float scaleFactor(glm::vec2 screenSize) const;
  // The canvas in its own units: the screen divided by the scale.
  glm::vec2 canvasSize(glm::vec2 screenSize) const { return screenSize / scaleFactor(screenSize); }
  glm::vec2 screenToCanvas(glm::vec2 px, glm::vec2 screenSize) const;
  glm::vec2 canvasToScreen(glm::vec2 p, glm::vec2 screenSize) const;
};

}  // namespace fw
