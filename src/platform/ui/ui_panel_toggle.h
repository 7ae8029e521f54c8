#pragma once
#include <vector>

#include "platform/scene/component.h"

namespace fw {

// Shows and hides a panel from a button: wire a button's onClick to Show, Hide or Toggle.
// A panel that fills the screen names the panels it covers: they are hidden while it shows,
// and those that were showing come back when it hides.
class UiPanelToggle : public Component {
  FW_COMPONENT(UiPanelToggle)
 public:
  Ref<Node> target;  // the panel; its own node when empty
  std::vector<Ref<Node>> covers;

  void Show();
  void Hide();
  void Toggle();

 private:
  Node* panel() const;
  std::vector<Ref<Node>> hidden_;
};

}  // namespace fw
