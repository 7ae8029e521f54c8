#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

// A rectangle of the UI, laid out on the reference resolution under its parent rectangle:
// anchors (fractions of the parent), pivot (fraction of itself), anchored position (offset of
// the pivot from the anchor point) and size (added to the anchors' span). A node without a
// rectangle passes its parent's rectangle on to its children.
class UiRect : public Component {
  FW_COMPONENT(UiRect)
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // The rectangle in reference units, origin bottom left of the canvas: (min x, min y, max x, max y).
  // A node carrying the UiCanvas always covers the whole canvas.
  glm::vec4 canvasRect(const glm::vec2& canvasSize) const;
  // The rectangle placed inside a parent rectangle given in the same units.
  glm::vec4 rectIn(const glm::vec4& parent) const;
  bool contains(const glm::vec2& canvasPoint, const glm::vec2& canvasSize) const;
};

}  // namespace fw
