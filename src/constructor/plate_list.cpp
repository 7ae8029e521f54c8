/*
 * Lays out the active children that have a UiRect as a full-width column and fits its own height
 * to them; inactive ones leave no gap.
 */
#include "constructor/plate_list.h"

#include "platform/scene/node.h"
#include "platform/ui/ui_rect.h"

namespace fw {

void PlateList::reflect(TypeBuilder<PlateList>& t) {
  t.base<Component>();
  t.field("ItemHeight", &PlateList::ItemHeight);
  t.field("Spacing", &PlateList::Spacing);
  t.field("EmptyText", &PlateList::EmptyText);
}

void PlateList::arrange() {
  float y = 0.0f;
  for (size_t i = 0; i < node().childCount(); ++i) {
    UiRect* plate = node().child(i)->get<UiRect>();
    if (!plate || !plate->node().activeSelf()) continue;
    plate->anchorMin = {0.0f, 1.0f};
    plate->anchorMax = {1.0f, 1.0f};
    plate->pivot = {0.5f, 1.0f};
    plate->anchoredPosition = {0.0f, -y};
    plate->sizeDelta.y = ItemHeight;
    y += ItemHeight + Spacing;
  }
  // y includes one Spacing too many: three plates of 76 with gaps of 8 reach 252, and the height
  // becomes 244.
  if (UiRect* own = get<UiRect>()) own->sizeDelta.y = y > 0.0f ? y - Spacing : 0.0f;
  if (Node* empty = EmptyText.get()) empty->setActive(y == 0.0f);
}

}  // namespace fw
