#include "app/clip_button.h"

#include "app/clip_requests.h"
#include "platform/scene/world.h"

namespace fw {

void ClipButton::Capture() {
  if (ClipRequests* requests = world().service<ClipRequests>()) ++requests->pending;
}

void ClipButton::update() {
  const ClipRequests* requests = world().service<ClipRequests>();
  if (!Label || !requests) return;
  // Measured from when the line changed, not from when this button first saw it: the other
  // screen's button shows a line only while it is news, and a paused scene still lets it go.
  const bool fresh = requests->busy || world().clock().unscaledTime() - requests->statusSince <= ShowFor;
  if (!fresh) {
    Label->text.clear();
  } else if (Label->text != requests->status) {
    Label->text = requests->status;
  }
}

void ClipButton::reflect(TypeBuilder<ClipButton>& t) {
  t.base<Component>();
  t.field("Label", &ClipButton::Label);
  t.field("ShowFor", &ClipButton::ShowFor);
  t.method("Capture", &ClipButton::Capture);
}

}  // namespace fw
