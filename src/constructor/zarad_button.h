#pragma once
#include <optional>

#include "constructor/charge_table.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace fw {

class Create;
class ZaradCopy;

// One charge on the main panel: shows its two effects in their colours, opens the charge
// editor on a tap, and copies its charge onto another button by drag and drop. Every handler
// honours the interactable state, which the sliding panel strip switches off during a slide.
// `Times`, when set, shows the charge's start and flight times; a redraw that finds the charge
// changed (a program loaded, a charge dropped on it) lights the button up for a moment.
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
  Ref<UiText> Times;

  // Redraws both effects from row Id of the charge table.
  void Refresh();

  void start() override;
  void update() override;
  void onPointerDown(const PointerEvent& e) override;
  void onUiClick(const PointerEvent& e) override;
  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;
  void onDrop(const PointerEvent& e) override;

 private:
  std::optional<ChargeRow> drawn_;
  float flash_ = 0.0f;  // seconds of the change flash left
};

}  // namespace fw
