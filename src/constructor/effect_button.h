#pragma once
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_pointer_events.h"

namespace fw {

// One effect choice on the charge editor. The buttons of a row act as radio buttons: a press
// on an unselected one darkens it and raises Click (the screen then unselects the previous
// one); a press on the selected one does nothing. `Mark`, when set, is shown while the button is
// selected, so the choice reads at a glance and not only by the darker tint.
class EffectButton : public Component, public UiPointerDownHandler {
  FW_COMPONENT(EffectButton)
 public:
  bool Select = false;
  Event Click;
  Ref<UiImage> Img;
  Ref<Node> Mark;

  void Selected(bool s);
  void onPointerDown(const PointerEvent& e) override;
};

}  // namespace fw
