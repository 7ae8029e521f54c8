#pragma once
#include "platform/scene/component.h"
#include "platform/ui/picture.h"

namespace fw {

// A UI control that can be pressed: its own interactable flag, and the pictures its image
// shows in the normal and pressed states. Buttons, sliders and the app's own controls derive
// from it.
class Selectable : public Component {
  FW_COMPONENT(Selectable)
 public:
  bool interactable = true;
  PicturePtr normalPicture;
  PicturePtr pressedPicture;

  // Own flag and every panel group above.
  bool isInteractable() const;
  bool pressed() const { return pressed_; }
  void setPressed(bool p);

 private:
  bool pressed_ = false;
};

}  // namespace fw
