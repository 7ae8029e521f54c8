#pragma once
#include "platform/ui/selectable.h"
#include "platform/ui/ui_text.h"

namespace fw {

class Create;

// One stored preset on the preset panel. Its position among the plates is the preset's index
// in the list, so the plates hold nothing else and stay in list order.
class ZaradSave : public Selectable, public UiClickHandler {
  FW_COMPONENT(ZaradSave)
 public:
  Ref<UiText> NameText;
  Ref<fw::Create> Create;

  // Removes the preset and this plate.
  void Delete();
  void onUiClick(const PointerEvent& e) override;

 private:
  int index() const;
};

}  // namespace fw
