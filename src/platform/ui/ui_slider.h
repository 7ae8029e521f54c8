#pragma once
#include <functional>
#include <vector>

#include "platform/scene/event.h"
#include "platform/ui/selectable.h"

namespace fw {

class UiImage;
class UiRect;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// A value between `minValue` and `maxValue`, set by pressing or dragging along the slider. The
// fill rectangle stretches from the start to the value and the handle sits at the value, both by
// their anchors inside their parents; pointer positions map onto the handle's parent (or the
// fill's, or the slider's own rectangle). A change of value raises `onValueChanged`, then the
// run-time listeners with the new value.
class UiSlider : public Selectable, public UiDragHandler {
  FW_COMPONENT(UiSlider)
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  float value = 0.0f;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<UiRect> fillRect;
  Ref<UiRect> handleRect;
  Event onValueChanged;

  void addListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
  void removeAllListeners() { listeners_.clear(); }
  // Clamps (and rounds, for whole numbers); notifies only when the value changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // The value as a fraction from min to max.
  float normalizedValue() const;
  UiImage* handleImage() const;

  void start() override;
  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;

 private:
  float constrain(float v) const;
  void setFromPointer(const PointerEvent& e);
  void placeFillAndHandle();
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace fw
