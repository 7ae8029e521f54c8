#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/component.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_pointer_events.h"

namespace fw {

enum class SelectableType : int32_t { Button = 1, Toggle = 2, Image = 3, Text = 4 };

class PointerHandler;

// A class-wide list of callbacks. A callback is identified by its pointer, so the same one may be
// subscribed twice (and is then called twice); unsubscribing takes out its last occurrence.
// Changes replace the list as a whole, so a raise always calls the list as it stood when it began.
class PointerHandlerEvent {
 public:
  using Callback = std::shared_ptr<const std::function<void(PointerHandler&)>>;
  static Callback callback(std::function<void(PointerHandler&)> fn) {
    return std::make_shared<const std::function<void(PointerHandler&)>>(std::move(fn));
  }

  void subscribe(const Callback& c);
  void unsubscribe(const Callback& c);
  void clear();
  bool empty() const { return !list_ || list_->empty(); }
  void raise(PointerHandler& sender) const;

 private:
  std::shared_ptr<const std::vector<Callback>> list_;
};

// Relays taps, presses, releases, enters and exits on a UI element to listeners that subscribed
// once for every element; each hears the reporting relay and reads the element's kind and ids
// from it. An element whose control on the same node is switched off (its own interactable
// flag) reports nothing.
class PointerHandler : public Component,
                       public UiClickHandler,
                       public UiPointerDownHandler,
                       public UiPointerUpHandler,
                       public UiPointerEnterHandler,
                       public UiPointerExitHandler {
  FW_COMPONENT(PointerHandler)
 public:
  SelectableType _selectableType = SelectableType::Button;
  int _objectTypeId = 1;
  int _objectId = -1;

  inline static PointerHandlerEvent OnClick;
  inline static PointerHandlerEvent OnEnter;
  inline static PointerHandlerEvent OnDown;
  inline static PointerHandlerEvent OnUp;
  inline static PointerHandlerEvent OnExit;

  SelectableType GetSelectableType() const { return _selectableType; }
  // The control on this node, looked up again while none is known (or it was destroyed).
  Selectable* GetSelectable();
  int ObjectId() const { return _objectId; }
  int GetObjectTypeId() const { return _objectTypeId; }

  void onUiClick(const PointerEvent&) override { report(OnClick); }
  void onPointerDown(const PointerEvent&) override { report(OnDown); }
  void onPointerUp(const PointerEvent&) override { report(OnUp); }
  void onPointerEnter(const PointerEvent&) override { report(OnEnter); }
  void onPointerExit(const PointerEvent&) override { report(OnExit); }

 private:
  void report(const PointerHandlerEvent& event);
  Ref<Selectable> _selectable;
};

}  // namespace fw
