/*
 * Turns anchors, pivots and offsets into rectangles in canvas units, working from the canvas, or
 * the top of the scene, down to a node, with each level placed inside the result of the one above.
 * nodeRect() recurses and looks the components up as it goes, while UiRectPath runs the same walk
 * over a kept list of levels. Both end in the place() template, fed by NodeParts or KeptParts, so
 * a change to the placing rules there reaches both. Rectangles are (min x, min y, max x, max y)
 * with y up.
 */
#include "platform/ui/ui_rect.h"

#include <algorithm>

#include "platform/graphics/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_layout.h"

namespace fw {
namespace {

// The safe area's inset in canvas units: its margin plus the screen's insets, side by side.
glm::vec4 safeInset(const Node& node, const UiSafeArea& area, glm::vec2 canvasSize) {
  glm::vec4 inset(area.margin);
  if (const Screen* screen = node.world().service<Screen>(); screen && canvasSize.x > 0.0f) {
    // Both axes use the scale taken from the width: 1080 units across 2160 pixels gives 0.5, so an
    // 80 pixel inset becomes 40 units. The max() keeps a zero screen width from dividing by zero.
    const float unitsPerPixel = canvasSize.x / float(std::max(1, screen->width));
    const glm::vec4& px = screen->safeInsets;  // left, top, right, bottom
    inset += glm::vec4(px.x, px.w, px.z, px.y) * unitsPerPixel;
  }
  return inset;  // left, bottom, right, top
}

template <class T>
void reflectPlacement(TypeBuilder<T>& t) {
  t.template base<Component>();
  t.field("anchorMin", &UiPlacement::anchorMin);
  t.field("anchorMax", &UiPlacement::anchorMax);
  t.field("pivot", &UiPlacement::pivot);
  t.field("anchoredPosition", &UiPlacement::anchoredPosition);
  t.field("sizeDelta", &UiPlacement::sizeDelta);
}

}  // namespace

void UiRect::reflect(TypeBuilder<UiRect>& t) { reflectPlacement(t); }
void UiLandscapeRect::reflect(TypeBuilder<UiLandscapeRect>& t) { reflectPlacement(t); }

void UiSafeArea::reflect(TypeBuilder<UiSafeArea>& t) {
  t.base<Component>();
  t.field("margin", &UiSafeArea::margin);
}

namespace {

// A node's placing components, looked up as they are needed.
struct NodeParts {
  const Node& node;
  const UiRect* rect() const { return node.get<UiRect>(); }
  const UiLandscapeRect* landscape() const { return node.get<UiLandscapeRect>(); }
  const UiSafeArea* safeArea() const { return node.get<UiSafeArea>(); }
  bool canvas() const { return node.get<UiCanvas>() != nullptr; }
};

// The same, as a path keeps them.
struct KeptParts {
  const UiRectPath::Level& level;
  const UiRect* rect() const { return level.rect; }
  const UiLandscapeRect* landscape() const { return level.landscape; }
  const UiSafeArea* safeArea() const { return level.safeArea; }
  bool canvas() const { return level.canvas; }
};

// The safe area is applied first, so either placement below works inside the inset rectangle
// rather than the outer one.
template <class Parts>
glm::vec4 place(const Node& node, const Parts& parts, const glm::vec4& outer, glm::vec2 canvasSize) {
  glm::vec4 parent = outer;
  const UiRect* r = parts.rect();
  if (const UiSafeArea* area = parts.safeArea()) {
    const glm::vec4 in = safeInset(node, *area, canvasSize);
    // When the insets are larger than the parent, the max() collapses the rectangle to zero size
    // instead of letting its edges cross.
    parent = {outer.x + in.x, outer.y + in.y, std::max(outer.x + in.x, outer.z - in.z),
              std::max(outer.y + in.y, outer.w - in.w)};
    if (!r || parts.canvas()) return parent;
  }
  if (!r) return parent;
  // The landscape placement counts only on a node that also has a UiRect, and a square canvas
  // still uses the UiRect.
  if (canvasSize.x > canvasSize.y)
    if (const UiLandscapeRect* l = parts.landscape()) return l->rectIn(parent);
  return r->rectIn(parent);
}

// The rectangle of a node at the top of a path: the whole canvas, or its safe area.
template <class Parts>
glm::vec4 placeTop(const Node& node, const Parts& parts, glm::vec2 canvasSize) {
  const glm::vec4 canvas(0.0f, 0.0f, canvasSize.x, canvasSize.y);
  return parts.safeArea() ? place(node, parts, canvas, canvasSize) : canvas;
}

// A nested canvas ends the walk too, so nodes under it are placed from it and not from a canvas
// further out.
bool topOfPath(const Node& node) { return node.get<UiCanvas>() || !node.parent(); }

}  // namespace

glm::vec4 nodeRect(const Node& node, glm::vec2 canvasSize) {
  if (topOfPath(node)) return placeTop(node, NodeParts{node}, canvasSize);
  return placeRect(node, nodeRect(*node.parent(), canvasSize), canvasSize);
}

glm::vec4 placeRect(const Node& node, const glm::vec4& outer, glm::vec2 canvasSize) {
  return place(node, NodeParts{node}, outer, canvasSize);
}

// Climbs from the node to the top, then reverses the list, so that front() is the top and back()
// the node itself.
void UiRectPath::find(const Node& node) {
  node_ = &node;
  activeEpoch_ = node.epochs().active;
  componentEpoch_ = node.epochs().components;
  levels_.clear();
  const Node* n = &node;
  for (;; n = n->parent()) {
    levels_.push_back({n, n->get<UiRect>(), n->get<UiLandscapeRect>(), n->get<UiSafeArea>(), n->get<UiCanvas>() != nullptr});
    if (topOfPath(*n)) break;
  }
  std::reverse(levels_.begin(), levels_.end());
  canvas_ = n->get<UiCanvas>();
}

// Must run before the kept pointers are used: a different node or a changed epoch means they may
// no longer match the scene.
void UiRectPath::refresh(const Node& node) {
  if (&node != node_ || activeEpoch_ != node.epochs().active || componentEpoch_ != node.epochs().components) find(node);
}

glm::vec4 UiRectPath::rect(const Node& node, glm::vec2 canvasSize) {
  refresh(node);
  glm::vec4 out = placeTop(*levels_.front().node, KeptParts{levels_.front()}, canvasSize);
  for (size_t i = 1; i < levels_.size(); ++i) out = place(*levels_[i].node, KeptParts{levels_[i]}, out, canvasSize);
  return out;
}

glm::vec2 UiRectPath::canvasSize(const Node& node) {
  refresh(node);
  const glm::vec2 screen = screenSizeOf(node.world());
  return canvas_ ? canvas_->canvasSize(screen) : screen;
}

const UiRect* UiRectPath::uiRect(const Node& node) {
  refresh(node);
  return levels_.back().rect;
}

glm::vec4 UiRect::canvasRect(const glm::vec2& canvasSize) const { return nodeRect(node(), canvasSize); }

// Example on one axis, parent 0 to 1000: anchors and pivot 0.5, position 20 and size 100 put the
// pivot at 520 and give 470 to 570. Anchors 0 and 1 with position 0 and size -40 give a width of
// 960, from 20 to 980.
glm::vec4 UiPlacement::rectIn(const glm::vec4& parent) const {
  const glm::vec2 pmin(parent.x, parent.y);
  const glm::vec2 psize(parent.z - parent.x, parent.w - parent.y);
  const glm::vec2 amin = pmin + anchorMin * psize;
  const glm::vec2 amax = pmin + anchorMax * psize;
  const glm::vec2 size = (amax - amin) + sizeDelta;
  const glm::vec2 anchorPoint = amin + (amax - amin) * pivot;
  const glm::vec2 pivotPos = anchorPoint + anchoredPosition;
  const glm::vec2 lo = pivotPos - size * pivot;
  return {lo.x, lo.y, lo.x + size.x, lo.y + size.y};
}

// The edges count as inside, so a point on the border shared by two rectangles is in both.
bool UiRect::contains(const glm::vec2& p, const glm::vec2& canvasSize) const {
  const glm::vec4 r = canvasRect(canvasSize);
  return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w;
}

}  // namespace fw
