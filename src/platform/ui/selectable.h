#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/ui/picture.h"
#include "platform/ui/ui_pointer_events.h"

namespace fw {

// A UI control that can be pressed: its own interactable flag, and the looks its image shows in
// the normal and pressed states (a picture, if set, and a colour tint faded in over
// `fadeDuration`). A press takes the UI selection. Buttons, sliders, text inputs and the app's own
// controls derive from it; a derived control that overrides a pointer handler without calling
// this one's opts out of that part (no selection, no pressed look).
class Selectable : public Component,
                   public UiPointerDownHandler,
                   public UiPointerUpHandler,
                   public UiPointerExitHandler {
  FW_COMPONENT(Selectable)
 public:
  bool interactable = true;
  PicturePtr normalPicture;
  PicturePtr pressedPicture;
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  float fadeDuration = 0.1f;

  // Own flag and every panel group above.
  bool isInteractable() const;
  bool pressed() const { return pressed_; }
  void setPressed(bool p);

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onPointerExit(const PointerEvent& e) override;

 private:
  bool pressed_ = false;
};

}  // namespace fw
