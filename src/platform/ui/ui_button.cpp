#include "platform/ui/ui_button.h"

namespace fw {

void UiButton::reflect(TypeBuilder<UiButton>& t) {
  t.base<Selectable>();
  t.field("onClick", &UiButton::onClick);
  t.method("click", &UiButton::click);
}

void UiButton::click() {
  if (!isInteractable()) return;
  onClick.raise("onClick", *this);
  // A listener may add or remove listeners (or destroy this button); call the list as it was.
  const auto listeners = listeners_;
  for (const auto& l : listeners) l();
}

}  // namespace fw
