#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

// Where a rectangle goes inside its parent rectangle: anchors (fractions of the parent), pivot
// (fraction of itself), anchored position (offset of the pivot from the anchor point) and size
// (added to the anchors' span).
struct UiPlacement {
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // The rectangle placed inside a parent rectangle given in the same units.
  glm::vec4 rectIn(const glm::vec4& parent) const;
};

// A rectangle of the UI, placed on the reference resolution under its parent rectangle. A node
// without a rectangle passes its parent's rectangle on to its children.
class UiRect : public Component, public UiPlacement {
  FW_COMPONENT(UiRect)
 public:
  // The rectangle in reference units, origin bottom left of the canvas: (min x, min y, max x, max y).
  // A node carrying the UiCanvas always covers the whole canvas.
  glm::vec4 canvasRect(const glm::vec2& canvasSize) const;
  bool contains(const glm::vec2& canvasPoint, const glm::vec2& canvasSize) const;
};

// Where a node's rectangle goes while its canvas is wider than tall: a second placement, used in
// place of the UiRect's own. What code moves at run time (scrolling, sliding panels) belongs on
// the UiRect of a node without one of these.
class UiLandscapeRect : public Component, public UiPlacement {
  FW_COMPONENT(UiLandscapeRect)
};

// A rectangle that keeps clear of the screen's edges: its parent's rectangle inset by `margin`
// reference units on every side, and further by the screen's safe-area insets (notches, rounded
// corners, system bars). A node that also has a UiRect is placed by it inside that inset
// rectangle (a corner button keeps its place from the corner); on a node carrying a UiCanvas it
// keeps everything on that canvas clear of them.
class UiSafeArea : public Component {
  FW_COMPONENT(UiSafeArea)
 public:
  float margin = 24.0f;
};

// The rectangle of `node` inside `parent` (canvas units) on a canvas of `canvasSize` units,
// honouring its UiLandscapeRect and UiSafeArea; the parent rectangle itself when the node
// places nothing of its own.
glm::vec4 placeRect(const Node& node, const glm::vec4& parent, glm::vec2 canvasSize);
// The rectangle of `node` on its canvas, placed through every rectangle above it.
glm::vec4 nodeRect(const Node& node, glm::vec2 canvasSize);

class UiCanvas;

// The rectangle of one node on its canvas, as nodeRect() finds it, for a component that asks
// every frame. The components that place the node and every rectangle above it are looked up
// once and kept until a live node's parent, active flag or components change; their
// placements, the canvas and the screen are read afresh on every call.
class UiRectPath {
 public:
  glm::vec4 rect(const Node& node, glm::vec2 canvasSize);
  // canvasSizeOf(node).
  glm::vec2 canvasSize(const Node& node);
  // The node's own UiRect.
  const UiRect* uiRect(const Node& node);

  // What places one node: its components that take part.
  struct Level {
    const Node* node = nullptr;
    const UiRect* rect = nullptr;
    const UiLandscapeRect* landscape = nullptr;
    const UiSafeArea* safeArea = nullptr;
    bool canvas = false;
  };

 private:
  void refresh(const Node& node);
  void find(const Node& node);
  const Node* node_ = nullptr;
  uint64_t activeEpoch_ = 0;
  uint64_t componentEpoch_ = 0;
  const UiCanvas* canvas_ = nullptr;  // the canvas the node lies under, if any
  std::vector<Level> levels_;         // from the canvas (or the top of the scene) down to the node
};

}  // namespace fw
