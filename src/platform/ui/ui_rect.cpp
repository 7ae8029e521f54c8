#include "platform/ui/ui_rect.h"

#include <algorithm>

#include "platform/graphics/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_canvas.h"

namespace fw {
namespace {

struct Placement {
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
};

glm::vec4 placeIn(const Placement& p, const glm::vec4& parent) {
  const glm::vec2 pmin(parent.x, parent.y);
  const glm::vec2 psize(parent.z - parent.x, parent.w - parent.y);
  const glm::vec2 amin = pmin + p.anchorMin * psize;
  const glm::vec2 amax = pmin + p.anchorMax * psize;
  const glm::vec2 size = (amax - amin) + p.sizeDelta;
  const glm::vec2 anchorPoint = amin + (amax - amin) * p.pivot;
  const glm::vec2 pivotPos = anchorPoint + p.anchoredPosition;
  const glm::vec2 lo = pivotPos - size * p.pivot;
  return {lo.x, lo.y, lo.x + size.x, lo.y + size.y};
}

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

}  // namespace

void UiRect::reflect(TypeBuilder<UiRect>& t) {
  t.base<Component>();
  t.field("anchorMin", &UiRect::anchorMin);
  t.field("anchorMax", &UiRect::anchorMax);
  t.field("pivot", &UiRect::pivot);
  t.field("anchoredPosition", &UiRect::anchoredPosition);
  t.field("sizeDelta", &UiRect::sizeDelta);
}

void UiLandscapeRect::reflect(TypeBuilder<UiLandscapeRect>& t) {
  t.base<Component>();
  t.field("anchorMin", &UiLandscapeRect::anchorMin);
  t.field("anchorMax", &UiLandscapeRect::anchorMax);
  t.field("pivot", &UiLandscapeRect::pivot);
  t.field("anchoredPosition", &UiLandscapeRect::anchoredPosition);
  t.field("sizeDelta", &UiLandscapeRect::sizeDelta);
}

void UiSafeArea::reflect(TypeBuilder<UiSafeArea>& t) {
  t.base<Component>();
  t.field("margin", &UiSafeArea::margin);
}

glm::vec4 nodeRect(const Node& node, glm::vec2 canvasSize) {
  const glm::vec4 canvas(0.0f, 0.0f, canvasSize.x, canvasSize.y);
  if (node.get<UiCanvas>() || !node.parent()) return canvas;
  return placeRect(node, nodeRect(*node.parent(), canvasSize), canvasSize);
}

glm::vec4 placeRect(const Node& node, const glm::vec4& parent, glm::vec2 canvasSize) {
  if (const UiSafeArea* area = node.get<UiSafeArea>()) {
    const glm::vec4 in = safeInset(node, *area, canvasSize);
    return {parent.x + in.x, parent.y + in.y, std::max(parent.x + in.x, parent.z - in.z),
            std::max(parent.y + in.y, parent.w - in.w)};
  }
  const UiRect* r = node.get<UiRect>();
  if (!r) return parent;
  if (canvasSize.x > canvasSize.y)
    if (const UiLandscapeRect* l = node.get<UiLandscapeRect>())
      return placeIn({l->anchorMin, l->anchorMax, l->pivot, l->anchoredPosition, l->sizeDelta}, parent);
  return placeIn({r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, r->sizeDelta}, parent);
}

glm::vec4 UiRect::canvasRect(const glm::vec2& canvasSize) const { return nodeRect(node(), canvasSize); }

glm::vec4 UiRect::rectIn(const glm::vec4& parent) const {
  return placeIn({anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}, parent);
}

bool UiRect::contains(const glm::vec2& p, const glm::vec2& canvasSize) const {
  const glm::vec4 r = canvasRect(canvasSize);
  return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w;
}

}  // namespace fw
