#pragma once
#include "platform/scene/component.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_pointer_events.h"

namespace fw {

class Create;
class ZaradCopy;

// A charge button without the selectable control's states: it darkens its own image while
// pressed and can be switched off, which also stops its image from catching touches.
class ZaradButton1 : public Component,
                     public UiPointerDownHandler,
                     public UiPointerUpHandler,
                     public UiClickHandler,
                     public UiBeginDragHandler,
                     public UiDragHandler,
                     public UiEndDragHandler,
                     public UiDropHandler {
  FW_COMPONENT(ZaradButton1)
 public:
  bool Enabled = true;
  Ref<UiImage> Img;
  int Id = 0;
  Ref<fw::Create> Create;
  Ref<UiImage> Eff1;
  Ref<UiImage> Eff2;
  Ref<ZaradCopy> ZC;

  void Refresh();
  // Switches the button off (dimmed, no touches) or back on.
  void EnabledF();

  void start() override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onUiClick(const PointerEvent& e) override;
  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;
  void onDrop(const PointerEvent& e) override;
};

}  // namespace fw
