#pragma once
#include "platform/scene/component.h"

namespace fw {

class Menu;

// Offers to light the item in play again once it is spent: lit, with no particles left in the
// scene and nothing scheduled, for `QuietSeconds`. `Replay` puts a fresh copy of the same
// catalog entry in its place and lights it, without a trip through the menu.
class ReplayOffer : public Component {
  FW_COMPONENT(ReplayOffer)
 public:
  Ref<Menu> menu;
  Ref<Node> button;
  float QuietSeconds = 1.5f;

  void Replay();
  void update() override;

 private:
  bool sceneQuiet() const;
  float quietFor_ = 0.0f;
  float sinceCheck_ = 0.0f;
};

}  // namespace fw
