#include "shell/show_hint.h"

#include "platform/scene/node.h"
#include "shell/show.h"

namespace fw {

void ShowHint::reflect(TypeBuilder<ShowHint>& t) {
  t.base<Component>();
  t.field("show", &ShowHint::show);
  t.field("hint", &ShowHint::hint);
}

void ShowHint::update() {
  Node* h = hint.get();
  if (!h) return;
  const Show* s = show.get();
  if (!s || s->PyroCount == 0) {
    sincePlaced_ = 0.0f;
    h->setActive(true);
    return;
  }
  // Real seconds: the hint goes while the show is paused or slowed too.
  sincePlaced_ += unscaledDt();
  h->setActive(sincePlaced_ < kStaySeconds);
}

}  // namespace fw
