#pragma once
#include <functional>
#include <vector>

#include "platform/scene/event.h"
#include "platform/ui/selectable.h"

namespace fw {

// A button: a tap raises its editor-wired `onClick` event, then the listeners added at run time.
class UiButton : public Selectable, public UiClickHandler {
  FW_COMPONENT(UiButton)
 public:
  Event onClick;

  void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  // A tap on the button; nothing happens when it is not interactable.
  void click();
  void onUiClick(const PointerEvent&) override { click(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace fw
