/*
 * Taps and status meet in the shared ClipRequests service: a tap raises its count, and each update
 * copies a changed status into the label.
 */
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
  // Compared with the last line copied, not with the label, so a line cleared after ShowFor stays
  // away.
  if (requests->status != shown_) {
    shown_ = requests->status;
    shownAt_ = time();
    Label->text = shown_;
  } else if (!requests->busy && !Label->text.empty() && time() - shownAt_ > ShowFor) {
    Label->text.clear();
  }
}

void ClipButton::reflect(TypeBuilder<ClipButton>& t) {
  t.base<Component>();
  t.field("Label", &ClipButton::Label);
  t.field("ShowFor", &ClipButton::ShowFor);
  t.method("Capture", &ClipButton::Capture);
}

}  // namespace fw
