#pragma once
#include "platform/scene/component.h"
#include "platform/ui/ui_text.h"

namespace fw {

// Shows the average frame rate since the app started ("58 FPS"): frames over seconds, loading
// time included, so after a long run it hardly moves. Before any time has passed it shows 0.
class FPS : public Component {
  FW_COMPONENT(FPS)
 public:
  Ref<UiText> text;
  int avgFrameRate = 0;

  void update() override;
};

}  // namespace fw
