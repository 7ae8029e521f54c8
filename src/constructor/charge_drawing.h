#pragma once
// What the charge buttons and the drag ghost share: drawing a row, copying a dropped charge.
#include "platform/ui/ui_image.h"

namespace fw {

class Create;

// Both effect icons of row `id` in their colours.
void drawCharge(const Create& create, int id, UiImage* eff1, UiImage* eff2);
// A dropped charge: effects, colours and lifetime of row `from` go to row `to`; the start
// delay of `to` stays.
void copyCharge(Create& create, int from, int to);
// The ghost takes the dragged button's icons and colours.
void copyLook(const UiImage* from, UiImage* to);

}  // namespace fw
