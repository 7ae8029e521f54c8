#include "platform/ui/ui_panel_toggle.h"

#include "platform/scene/node.h"

namespace fw {

void UiPanelToggle::reflect(TypeBuilder<UiPanelToggle>& t) {
  t.base<Component>();
  t.field("target", &UiPanelToggle::target);
  t.method("Show", &UiPanelToggle::Show);
  t.method("Hide", &UiPanelToggle::Hide);
  t.method("Toggle", &UiPanelToggle::Toggle);
}

Node* UiPanelToggle::panel() const { return target ? target.get() : &node(); }
void UiPanelToggle::Show() { panel()->setActive(true); }
void UiPanelToggle::Hide() { panel()->setActive(false); }
void UiPanelToggle::Toggle() { panel()->setActive(!panel()->activeSelf()); }

}  // namespace fw
