#include "platform/ui/selectable.h"

#include "platform/scene/node.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_image.h"

namespace fw {

void Selectable::reflect(TypeBuilder<Selectable>& t) {
  t.base<Component>();
  t.field("interactable", &Selectable::interactable);
  t.field("normalPicture", &Selectable::normalPicture);
  t.field("pressedPicture", &Selectable::pressedPicture);
}

bool Selectable::isInteractable() const { return interactable && UiGroup::allowsInteraction(node()); }

void Selectable::setPressed(bool p) {
  pressed_ = p;
  UiImage* img = get<UiImage>();
  if (!img) return;
  if (p && pressedPicture) img->picture = pressedPicture;
  if (!p && normalPicture) img->picture = normalPicture;
}

}  // namespace fw
