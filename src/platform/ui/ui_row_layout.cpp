/*
 * Rewrites the anchors, pivot and position of its active children on each update, so values set on
 * them elsewhere don't last.
 */
#include "platform/ui/ui_row_layout.h"

#include "platform/scene/node.h"
#include "platform/ui/ui_rect.h"

namespace fw {

void UiRowLayout::reflect(TypeBuilder<UiRowLayout>& t) {
  t.base<Component>();
  t.field("spacing", &UiRowLayout::spacing);
  t.field("padding", &UiRowLayout::padding);
  t.field("fitWidth", &UiRowLayout::fitWidth);
}

void UiRowLayout::update() {
  float x = padding;
  int placed = 0;
  for (size_t i = 0; i < node().childCount(); ++i) {
    Node* child = node().child(i);
    // Inactive children and those without a UiRect take up no room and add no spacing.
    UiRect* r = child->activeSelf() ? child->get<UiRect>() : nullptr;
    if (!r) continue;
    if (placed++ > 0) x += spacing;
    // Anchor and pivot both sit at the left edge, so x is the child's left side. With padding and
    // spacing 20, two children 100 wide land at 20 and 140, and the fitted width is 260.
    r->anchorMin = r->anchorMax = {0.0f, 0.5f};
    r->pivot = {0.0f, 0.5f};
    r->anchoredPosition = {x, 0.0f};
    x += r->sizeDelta.x;
  }
  // With equal horizontal anchors a rectangle is exactly sizeDelta wide.
  if (UiRect* own = get<UiRect>(); own && fitWidth && own->anchorMin.x == own->anchorMax.x)
    own->sizeDelta.x = x + padding;
}

}  // namespace fw
