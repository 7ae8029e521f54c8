#pragma once
#include "platform/scene/component.h"

namespace fw {

class Menu;

// Shows the "tap to light" hint only while the item in play is still unlit.
class LightHint : public Component {
  FW_COMPONENT(LightHint)
 public:
  Ref<Menu> menu;
  Ref<Node> hint;

  void update() override;
};

}  // namespace fw
