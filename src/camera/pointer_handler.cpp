/*
 * Keeps the callback lists behind the static pointer events and passes an element's events to them
 * through report, which first checks the element's own control.
 */
#include "camera/pointer_handler.h"

#include <algorithm>

#include "platform/scene/node.h"

namespace fw {

void PointerHandlerEvent::subscribe(const Callback& c) {
  auto next = list_ ? std::make_shared<std::vector<Callback>>(*list_) : std::make_shared<std::vector<Callback>>();
  next->push_back(c);
  list_ = std::move(next);
}

void PointerHandlerEvent::unsubscribe(const Callback& c) {
  if (!list_) return;
  // Searches from the back. In A, B, A the last A is 3 steps from rend(), and subtracting 1 gives
  // its forward index 2.
  const auto last = std::find(list_->rbegin(), list_->rend(), c);
  if (last == list_->rend()) return;
  auto next = std::make_shared<std::vector<Callback>>(*list_);
  next->erase(next->begin() + (std::distance(last, list_->rend()) - 1));
  list_ = std::move(next);
}

void PointerHandlerEvent::clear() { list_.reset(); }

void PointerHandlerEvent::raise(PointerHandler& sender) const {
  // Holding the old list keeps its callbacks alive even if one of them clears the event. A
  // callback removed during the raise is still called this time.
  const std::shared_ptr<const std::vector<Callback>> snapshot = list_;
  if (!snapshot) return;
  for (const Callback& c : *snapshot)
    if (c && *c) (*c)(sender);
}

void PointerHandler::reflect(TypeBuilder<PointerHandler>& t) {
  t.base<Component>();
  t.field("_selectableType", &PointerHandler::_selectableType);
  t.field("_objectTypeId", &PointerHandler::_objectTypeId);
  t.field("_objectId", &PointerHandler::_objectId);
}

Selectable* PointerHandler::GetSelectable() {
  if (!_selectable) _selectable = get<Selectable>();
  return _selectable.get();
}

void PointerHandler::report(const PointerHandlerEvent& event) {
  // The control's own flag counts here, not the panel groups around it.
  if (const Selectable* c = GetSelectable(); c && !c->interactable) return;
  event.raise(*this);
}

}  // namespace fw
