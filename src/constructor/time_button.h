#pragma once
#include "platform/scene/event.h"
#include "platform/ui/selectable.h"

namespace fw {

// A step button for a time: a short tap steps once on release (AddOne); holding it steps
// repeatedly every quarter second (AddTen) and then gives nothing on release.
class TimeButton : public Selectable {
  FW_COMPONENT(TimeButton)
 public:
  static constexpr float kRepeatPeriod = 0.25f;

  float WaitTime = 0.0f;
  bool D = false;  // held
  bool K = false;  // a repeat has fired during this hold
  Event AddOne;
  Event AddTen;

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void update() override;
};

}  // namespace fw
