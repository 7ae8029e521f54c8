#pragma once
#include "platform/scene/component.h"
#include "platform/ui/ui_text.h"

namespace fw {

// The clip capture button: a tap asks for the last seconds to be written as a clip; the label
// beside it shows how that went ("Saving the clip…", where it was saved, or why not), and goes
// away a few seconds after the clip is done.
class ClipButton : public Component {
  FW_COMPONENT(ClipButton)
 public:
  Ref<UiText> Label;
  float ShowFor = 5.0f;  // seconds a final status stays up

  void Capture();
  void update() override;
};

}  // namespace fw
