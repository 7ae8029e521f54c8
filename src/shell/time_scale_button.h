#pragma once
#include "platform/scene/component.h"
#include "platform/ui/ui_text.h"

namespace fw {

// The slow-motion control of the item and show screens: each tap goes on to the next speed,
// normal, a quarter and paused, then normal again; the label shows the speed in force. The
// camera and the interface go on at their own pace whatever the speed; going back to the menu
// restores normal speed.
class TimeScaleButton : public Component {
  FW_COMPONENT(TimeScaleButton)
 public:
  Ref<UiText> Label;

  void Cycle();
  void update() override;
};

}  // namespace fw
