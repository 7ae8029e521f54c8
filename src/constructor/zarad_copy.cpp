/*
 * Moves the drag ghost by writing only its rectangle's anchoredPosition: followPointer works the
 * offset out from the pointer, park takes it ready-made, and both do nothing while RT is empty.
 */
#include "constructor/zarad_copy.h"

#include "platform/graphics/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_canvas.h"

namespace fw {

void ZaradCopy::reflect(TypeBuilder<ZaradCopy>& t) {
  t.base<Component>();
  t.field("Id", &ZaradCopy::Id);
  t.field("RT", &ZaradCopy::RT);
  t.field("Img", &ZaradCopy::Img);
  t.field("Eff1", &ZaradCopy::Eff1);
  t.field("Eff2", &ZaradCopy::Eff2);
}

void ZaradCopy::followPointer(const PointerEvent& e) {
  UiRect* rt = RT.get();
  if (!rt) return;
  const Screen* screen = world().service<Screen>();
  const glm::vec2 screenSize = screen ? glm::vec2(float(screen->width), float(screen->height)) : glm::vec2(0.0f);
  // A zero or negative scale counts as 1, so the division below stays finite.
  const float scale = e.canvasScale > 0.0f ? e.canvasScale : 1.0f;
  const glm::vec2 canvasSize = screenSize / scale;
  // The rectangle the ghost is laid out in: its nearest rectangle above, or the whole canvas.
  glm::vec4 parent(0.0f, 0.0f, canvasSize.x, canvasSize.y);
  // The canvas test comes first, so a node with both components is measured by nodeRect.
  for (const Node* p = rt->node().parent(); p; p = p->parent()) {
    if (p->get<UiCanvas>()) {
      parent = nodeRect(*p, canvasSize);  // the canvas, or its safe area
      break;
    }
    if (const UiRect* pr = p->get<UiRect>()) {
      parent = pr->canvasRect(canvasSize);
      break;
    }
  }
  const glm::vec2 pmin(parent.x, parent.y);
  const glm::vec2 psize(parent.z - parent.x, parent.w - parent.y);
  const glm::vec2 amin = pmin + rt->anchorMin * psize;
  const glm::vec2 amax = pmin + rt->anchorMax * psize;
  // The offset counts from this point: in a parent spanning x 0 to 800 with anchors 0 and 1 and
  // pivot 0.5 it is 400, so a pointer at 500 gives 100.
  const glm::vec2 anchorPoint = amin + (amax - amin) * rt->pivot;
  rt->anchoredPosition = e.canvasPosition - anchorPoint;
}

// The value is relative to the anchors, so where it lands on the canvas depends on them, unlike in
// followPointer.
void ZaradCopy::park(const glm::vec2& anchoredPosition) {
  if (UiRect* rt = RT.get()) rt->anchoredPosition = anchoredPosition;
}

}  // namespace fw
