/*
 * Selects itself when pressed and then raises Click, while Selected() lets other code set or clear
 * the choice without raising anything.
 */
#include "constructor/effect_button.h"

#include "platform/scene/node.h"

namespace fw {

void EffectButton::reflect(TypeBuilder<EffectButton>& t) {
  t.base<Component>();
  t.field("Select", &EffectButton::Select);
  t.field("Click", &EffectButton::Click);
  t.field("Img", &EffectButton::Img);
  t.field("Mark", &EffectButton::Mark);
  t.method("Selected", &EffectButton::Selected);
}

void EffectButton::onPointerDown(const PointerEvent&) {
  if (Select) return;
  // Comes before Click, so listeners already find Select true on this button.
  Selected(true);
  Click.raise("Click", *this);
}

void EffectButton::Selected(bool s) {
  const float x = s ? 0.5f : 1.0f;
  if (Img) Img->crossFadeColor({x, x, x, 1.0f}, 0.1f, false);
  if (Node* mark = Mark.get()) mark->setActive(s);
  Select = s;
}

}  // namespace fw
