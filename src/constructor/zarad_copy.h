#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_pointer_events.h"
#include "platform/ui/ui_rect.h"

namespace fw {

// The ghost of a charge that follows the finger while one charge button is dragged onto
// another. One ghost serves every charge button; between drags it is parked off screen.
class ZaradCopy : public Component {
  FW_COMPONENT(ZaradCopy)
 public:
  int Id = 0;
  Ref<UiRect> RT;
  Ref<UiImage> Img;
  Ref<UiImage> Eff1;
  Ref<UiImage> Eff2;

  // Puts the ghost's pivot under the pointer, whatever the anchors of its rectangle.
  void followPointer(const PointerEvent& e);
  void park(const glm::vec2& anchoredPosition);
};

}  // namespace fw
