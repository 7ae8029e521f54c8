/*
 * Keeps a value within a range and shows it by moving the anchors of a fill and a handle. Touches
 * become a fraction of the track, then a value passed to setValue, which constrains it, places the
 * visuals and notifies listeners if it changed. setValueWithoutNotify does the same silently.
 */
#include "platform/ui/ui_slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/node.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"

namespace fw {

void UiSlider::reflect(TypeBuilder<UiSlider>& t) {
  t.base<Selectable>();
  t.field("minValue", &UiSlider::minValue);
  t.field("maxValue", &UiSlider::maxValue);
  t.field("wholeNumbers", &UiSlider::wholeNumbers);
  t.field("value", &UiSlider::value);
  t.field("direction", &UiSlider::direction);
  t.field("fillRect", &UiSlider::fillRect);
  t.field("handleRect", &UiSlider::handleRect);
  t.field("onValueChanged", &UiSlider::onValueChanged);
  t.method("setValue", &UiSlider::setValue);
}

float UiSlider::constrain(float v) const {
  // The limits may be given in either order, while clamp needs the lower one first.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void UiSlider::setValueWithoutNotify(float v) {
  value = constrain(v);
  placeFillAndHandle();
}

void UiSlider::setValue(float v) {
  const float before = value;
  setValueWithoutNotify(v);
  // Compared after constraining, so pushing past a limit the slider already sits at notifies no
  // one.
  if (value == before) return;
  onValueChanged.raise("onValueChanged", *this);
  // Iterating over a copy lets a listener change the list during the loop. The value is also fixed
  // first, so each listener gets the same number even if one of them sets the slider again.
  const auto listeners = listeners_;
  const float now = value;
  for (const auto& l : listeners) l(now);
}

float UiSlider::normalizedValue() const {
  // An empty range would divide by zero. With swapped limits both differences change sign, so the
  // fraction still holds.
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

UiImage* UiSlider::handleImage() const { return handleRect ? handleRect->get<UiImage>() : nullptr; }

// Constrains the initial value and places the visuals to match, without raising a change.
void UiSlider::start() { setValueWithoutNotify(value); }

void UiSlider::onPointerDown(const PointerEvent& e) {
  Selectable::onPointerDown(e);
  if (isInteractable()) setFromPointer(e);
}

void UiSlider::onDrag(const PointerEvent& e) {
  if (isInteractable()) setFromPointer(e);
}

void UiSlider::setFromPointer(const PointerEvent& e) {
  // The slider's own rectangle is the fallback; the one found from the handle is preferred, then
  // the one found from the fill, so the touch is measured along the area they move in.
  const UiRect* track = get<UiRect>();
  if (UiRect* h = handleRect.get(); h && h->node().getInParent<UiRect>())
    track = h->node().getInParent<UiRect>();
  else if (UiRect* f = fillRect.get(); f && f->node().getInParent<UiRect>())
    track = f->node().getInParent<UiRect>();
  if (!track) return;
  const glm::vec4 r = track->canvasRect(canvasSizeOf(track->node()));
  const int axis = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom ? 1 : 0;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float lo = axis == 0 ? r.x : r.y;
  const float hi = axis == 0 ? r.z : r.w;
  // A track without length can't give a fraction, so the value is left alone.
  if (hi <= lo) return;
  float t = std::clamp((e.canvasPosition[axis] - lo) / (hi - lo), 0.0f, 1.0f);
  // On a right-to-left slider from 0 to 200, a touch a quarter of the way from the left gives 0.75
  // and so 150.
  if (reversed) t = 1.0f - t;
  setValue(minValue + t * (maxValue - minValue));
}

void UiSlider::placeFillAndHandle() {
  const int axis = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom ? 1 : 0;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float t = normalizedValue();
  // Only anchors along the slider's axis change, and being fractions they follow the track when it
  // is resized. At 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed, and the handle sits at
  // the moving end.
  if (UiRect* fill = fillRect.get()) {
    fill->anchorMin[axis] = reversed ? 1.0f - t : 0.0f;
    fill->anchorMax[axis] = reversed ? 1.0f : t;
  }
  if (UiRect* handle = handleRect.get()) handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1.0f - t : t;
}

}  // namespace fw
