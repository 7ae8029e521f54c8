/*
 * Switches a panel's active flag and remembers in hidden_ which covered nodes it turned off, so
 * that Hide can restore exactly those.
 */
#include "platform/ui/ui_panel_toggle.h"

#include "platform/scene/node.h"

namespace fw {

void UiPanelToggle::reflect(TypeBuilder<UiPanelToggle>& t) {
  t.base<Component>();
  t.field("target", &UiPanelToggle::target);
  t.field("covers", &UiPanelToggle::covers);
  t.method("Show", &UiPanelToggle::Show);
  t.method("Hide", &UiPanelToggle::Hide);
  t.method("Toggle", &UiPanelToggle::Toggle);
}

Node* UiPanelToggle::panel() const { return target ? target.get() : &node(); }

void UiPanelToggle::Show() {
  panel()->setActive(true);
  // Only nodes still active are recorded, so calling Show twice adds no duplicates, and nodes that
  // were already off stay off after Hide.
  for (const Ref<Node>& c : covers)
    if (Node* n = c.get(); n && n->activeSelf()) {
      n->setActive(false);
      hidden_.push_back(c);
    }
}

void UiPanelToggle::Hide() {
  panel()->setActive(false);
  for (const Ref<Node>& c : hidden_)
    if (Node* n = c.get()) n->setActive(true);
  hidden_.clear();
}

void UiPanelToggle::Toggle() {
  if (panel()->activeSelf())
    Hide();
  else
    Show();
}

}  // namespace fw
