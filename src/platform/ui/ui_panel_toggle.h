#pragma once
#include "platform/scene/component.h"

namespace fw {

// Shows and hides a panel from a button: wire a button's onClick to Show, Hide or Toggle.
class UiPanelToggle : public Component {
  FW_COMPONENT(UiPanelToggle)
 public:
  Ref<Node> target;  // the panel; its own node when empty

  void Show();
  void Hide();
  void Toggle();

 private:
  Node* panel() const;
};

}  // namespace fw
