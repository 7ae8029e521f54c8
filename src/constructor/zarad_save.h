#pragma once
#include "platform/ui/selectable.h"
#include "platform/ui/ui_text.h"

namespace fw {

class Create;

// One stored preset on the preset panel. Its position among the plates is the preset's index
// in the list, so the plates hold nothing else and stay in list order. Its delete control asks
// first: `AskDelete` turns it into "DELETE?" (`ConfirmText`) for `ConfirmSeconds`, and only a
// second tap in that time deletes. While it asks, the name is cut short of the badge, so the
// user reads which preset goes.
class ZaradSave : public Selectable, public UiClickHandler {
  FW_COMPONENT(ZaradSave)
 public:
  Ref<UiText> NameText;
  Ref<fw::Create> Create;
  Ref<UiText> ConfirmText;
  float ConfirmSeconds = 3.0f;

  // Removes the preset and this plate.
  void Delete();
  // The delete control's tap: asks, or deletes when already asked.
  void AskDelete();
  bool asking() const { return askLeft_ > 0.0f; }
  void update() override;
  void onUiClick(const PointerEvent& e) override;

 private:
  int index() const;
  void showAsking(bool on);
  float askLeft_ = 0.0f;
  float nameRightWhenAsked_ = 0.0f;  // how far the name's right edge moved in for the badge
};

}  // namespace fw
