#include "app/clip_button.h"

#include "app/clip_requests.h"
#include "platform/scene/world.h"

namespace fw {

void ClipButton::Capture() {
  if (ClipRequests* requests = world().service<ClipRequests>()) ++requests->pending;
}

void ClipButton::update() {
  const ClipRequests* requests = world().service<ClipRequests>();
  if (Label && requests && Label->text != requests->status) Label->text = requests->status;
}

void ClipButton::reflect(TypeBuilder<ClipButton>& t) {
  t.base<Component>();
  t.field("Label", &ClipButton::Label);
  t.method("Capture", &ClipButton::Capture);
}

}  // namespace fw
