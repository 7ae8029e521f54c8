#include "platform/ui/ui_rect.h"

#include <algorithm>

#include "platform/graphics/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_canvas.h"

namespace fw {
namespace {

// The safe area's inset in canvas units: its margin plus the screen's insets, side by side.
glm::vec4 safeInset(const Node& node, const UiSafeArea& area, glm::vec2 canvasSize) {
  glm::vec4 inset(area.margin);
  if (const Screen* screen = node.world().service<Screen>(); screen && canvasSize.x > 0.0f) {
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

glm::vec4 nodeRect(const Node& node, glm::vec2 canvasSize) {
  const glm::vec4 canvas(0.0f, 0.0f, canvasSize.x, canvasSize.y);
  if (node.get<UiCanvas>() || !node.parent())
    return node.get<UiSafeArea>() ? placeRect(node, canvas, canvasSize) : canvas;
  return placeRect(node, nodeRect(*node.parent(), canvasSize), canvasSize);
}

glm::vec4 placeRect(const Node& node, const glm::vec4& outer, glm::vec2 canvasSize) {
  glm::vec4 parent = outer;
  const UiRect* r = node.get<UiRect>();
  if (const UiSafeArea* area = node.get<UiSafeArea>()) {
    const glm::vec4 in = safeInset(node, *area, canvasSize);
    parent = {outer.x + in.x, outer.y + in.y, std::max(outer.x + in.x, outer.z - in.z),
              std::max(outer.y + in.y, outer.w - in.w)};
    if (!r || node.get<UiCanvas>()) return parent;
  }
  if (!r) return parent;
  if (canvasSize.x > canvasSize.y)
    if (const UiLandscapeRect* l = node.get<UiLandscapeRect>())
      return l->rectIn(parent);
  return r->rectIn(parent);
}

glm::vec4 UiRect::canvasRect(const glm::vec2& canvasSize) const { return nodeRect(node(), canvasSize); }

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

bool UiRect::contains(const glm::vec2& p, const glm::vec2& canvasSize) const {
  const glm::vec4 r = canvasRect(canvasSize);
  return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w;
}

}  // namespace fw
