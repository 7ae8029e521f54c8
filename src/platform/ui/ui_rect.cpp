#include "platform/ui/ui_rect.h"

#include "platform/scene/node.h"
#include "platform/ui/ui_canvas.h"

namespace fw {

void UiRect::reflect(TypeBuilder<UiRect>& t) {
  t.base<Component>();
  t.field("anchorMin", &UiRect::anchorMin);
  t.field("anchorMax", &UiRect::anchorMax);
  t.field("pivot", &UiRect::pivot);
  t.field("anchoredPosition", &UiRect::anchoredPosition);
  t.field("sizeDelta", &UiRect::sizeDelta);
}

glm::vec4 UiRect::canvasRect(const glm::vec2& canvasSize) const {
  const glm::vec4 canvas(0.0f, 0.0f, canvasSize.x, canvasSize.y);
  if (get<UiCanvas>()) return canvas;
  // Plain nodes between rectangles take the rectangle of the nearest one above.
  for (const Node* p = node().parent(); p; p = p->parent()) {
    if (p->get<UiCanvas>()) break;
    if (const UiRect* pr = p->get<UiRect>()) return rectIn(pr->canvasRect(canvasSize));
  }
  return rectIn(canvas);
}

glm::vec4 UiRect::rectIn(const glm::vec4& parent) const {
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
