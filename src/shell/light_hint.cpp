/*
 * Shows the hint while the menu has an item whose `activ` is false, and hides it when there is no
 * item.
 */
#include "shell/light_hint.h"

#include "platform/scene/node.h"
#include "shell/menu.h"
#include "shell/pyrotechnics.h"

namespace fw {

void LightHint::reflect(TypeBuilder<LightHint>& t) {
  t.base<Component>();
  t.field("menu", &LightHint::menu);
  t.field("hint", &LightHint::hint);
}

void LightHint::update() {
  Node* h = hint.get();
  if (!h) return;
  const Pyrotechnics* item = menu ? menu->PyroObj.get() : nullptr;
  h->setActive(item && !item->activ);
}

}  // namespace fw
