/*
 * Derives one uniform scale from the screen size and converts points with it. Both conversions use
 * scaleFactor, so for the same screen size each undoes the other.
 */
#include "platform/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>

namespace fw {

void UiCanvas::reflect(TypeBuilder<UiCanvas>& t) {
  t.base<Component>();
  t.field("referenceResolution", &UiCanvas::referenceResolution);
  t.field("matchWidthOrHeight", &UiCanvas::matchWidthOrHeight);
  t.field("scaleMode", &UiCanvas::scaleMode);
  t.field("turnWithScreen", &UiCanvas::turnWithScreen);
}

glm::vec2 UiCanvas::reference(glm::vec2 screenSize) const {
  const bool referenceWide = referenceResolution.x > referenceResolution.y;
  const bool screenWide = screenSize.x > screenSize.y;
  // A 1080 x 1920 reference on a 2400 x 1080 screen becomes 1920 x 1080.
  if (turnWithScreen && referenceWide != screenWide) return {referenceResolution.y, referenceResolution.x};
  return referenceResolution;
}

float UiCanvas::scaleFactor(glm::vec2 screenSize) const {
  const glm::vec2 ref = reference(screenSize);
  // Sizes of zero or less have no usable ratio or logarithm; 1 keeps the callers' divisions
  // defined.
  if (ref.x <= 0.0f || ref.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f) return 1.0f;
  if (scaleMode == CanvasScaleMode::Expand) return std::min(screenSize.x / ref.x, screenSize.y / ref.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(screenSize.x / ref.x);
  const float logH = std::log2(screenSize.y / ref.y);
  // Ratios of 2 and 0.5 at match 0.5 have logs 1 and -1, which blend to 0: scale 1, not the plain
  // average 1.25.
  return std::exp2(logW + (logH - logW) * match);
}

glm::vec2 UiCanvas::screenToCanvas(glm::vec2 px, glm::vec2 screenSize) const {
  const float s = scaleFactor(screenSize);
  return {px.x / s, (screenSize.y - px.y) / s};
}

glm::vec2 UiCanvas::canvasToScreen(glm::vec2 p, glm::vec2 screenSize) const {
  const float s = scaleFactor(screenSize);
  return {p.x * s, screenSize.y - p.y * s};
}

}  // namespace fw
