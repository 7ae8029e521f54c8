/*
 * Tells a tap from a hold. A press arms a countdown, update runs it down while the button is held
 * and raises AddTen at its end, and the release raises AddOne only if no repeat came first.
 */
#include "constructor/time_button.h"

#include "platform/scene/node.h"

namespace fw {

void TimeButton::reflect(TypeBuilder<TimeButton>& t) {
  t.base<Selectable>();
  t.field("WaitTime", &TimeButton::WaitTime);
  t.field("D", &TimeButton::D);
  t.field("K", &TimeButton::K);
  t.field("AddOne", &TimeButton::AddOne);
  t.field("AddTen", &TimeButton::AddTen);
}

void TimeButton::onPointerDown(const PointerEvent&) {
  D = true;
  K = false;
  WaitTime = kRepeatPeriod;
  setPressed(true);
}

void TimeButton::onPointerUp(const PointerEvent&) {
  D = false;
  setPressed(false);
  if (!K) AddOne.raise("AddOne", *this);
}

void TimeButton::update() {
  if (!D) return;
  // With 0.1 s frames the wait goes 0.25, 0.15, 0.05, -0.05, so the repeat fires on the fourth
  // update; the overshoot is dropped, not carried into the next period.
  if (WaitTime > 0.0f) {
    WaitTime -= dt();
    return;
  }
  AddTen.raise("AddTen", *this);
  WaitTime = kRepeatPeriod;
  K = true;
}

}  // namespace fw
