#pragma once
#include "platform/ui/selectable.h"
#include "platform/ui/ui_image.h"

namespace fw {

class Create;
class ZaradCopy;

// One charge on the main panel: shows its two effects in their colours, opens the charge
// editor on a tap, and copies its charge onto another button by drag and drop. Every handler
// honours the interactable state, which the sliding panel strip switches off during a slide.
class ZaradButton : public Selectable,
                    public UiClickHandler,
                    public UiBeginDragHandler,
                    public UiDragHandler,
                    public UiEndDragHandler,
                    public UiDropHandler {
  FW_COMPONENT(ZaradButton)
 public:
  int Id = 0;
  Ref<fw::Create> Create;
  Ref<UiImage> Eff1;
  Ref<UiImage> Eff2;
  Ref<ZaradCopy> ZC;

  // Redraws both effects from row Id of the charge table.
  void Refresh();

  void start() override;
  void onPointerDown(const PointerEvent& e) override;
  void onUiClick(const PointerEvent& e) override;
  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;
  void onDrop(const PointerEvent& e) override;
};

}  // namespace fw
