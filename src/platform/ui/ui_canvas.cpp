#include "platform/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>

namespace fw {

void UiCanvas::reflect(TypeBuilder<UiCanvas>& t) {
  t.base<Component>();
  t.field("referenceResolution", &UiCanvas::referenceResolution);
  t.field("matchWidthOrHeight", &UiCanvas::matchWidthOrHeight);
}

float UiCanvas::scaleFactor(glm::vec2 screenSize) const {
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f)
    return 1.0f;
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(screenSize.x / referenceResolution.x);
  const float logH = std::log2(screenSize.y / referenceResolution.y);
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
