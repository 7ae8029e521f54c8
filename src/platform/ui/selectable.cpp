/*
 * Turns pointer events into a pressed state and shows it on the UiImage of the same node. The
 * three handlers end in setPressed, which swaps the picture and starts the colour fade; without an
 * image just the state changes.
 */
#include "platform/ui/selectable.h"

#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_image.h"

namespace fw {

void Selectable::reflect(TypeBuilder<Selectable>& t) {
  t.base<Component>();
  t.field("interactable", &Selectable::interactable);
  t.field("normalPicture", &Selectable::normalPicture);
  t.field("pressedPicture", &Selectable::pressedPicture);
  t.field("normalColor", &Selectable::normalColor);
  t.field("pressedColor", &Selectable::pressedColor);
  t.field("fadeDuration", &Selectable::fadeDuration);
}

bool Selectable::isInteractable() const { return interactable && UiGroup::allowsInteraction(node()); }

void Selectable::setPressed(bool p) {
  // Up and exit can both arrive for one press; the second one must not restart the fade.
  if (pressed_ == p) return;
  pressed_ = p;
  UiImage* img = get<UiImage>();
  if (!img) return;
  if (p && pressedPicture) img->picture = pressedPicture;
  if (!p && normalPicture) img->picture = normalPicture;
  img->crossFadeColor(p ? pressedColor : normalColor, fadeDuration);
}

void Selectable::onPointerDown(const PointerEvent&) {
  if (!isInteractable()) return;
  if (UiEventSystem* events = world().service<UiEventSystem>()) events->setSelected(&node());
  setPressed(true);
}

// Does not ask isInteractable, so a control disabled during a press still returns to its normal
// look.
void Selectable::onPointerUp(const PointerEvent&) { setPressed(false); }

void Selectable::onPointerExit(const PointerEvent&) { setPressed(false); }

}  // namespace fw
