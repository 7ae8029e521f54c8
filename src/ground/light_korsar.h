#pragma once
#include "platform/graphics/point_light.h"
#include "platform/scene/component.h"

namespace fw {

// The flickering fire light: while the emitter on its own node plays, the light's intensity
// swings at 6 units per second between high targets in [IntMax, IntMax2] and low targets in
// [IntMin, IntMin2], a fresh target at each turn; once the emitter has stopped the light dies
// at 18 units per second. ChangeValue grows the light's range to a new size.
class LightKorsar : public Component {
  FW_COMPONENT(LightKorsar)
 public:
  Ref<PointLight> Light;
  float range = 0.0f;
  bool faza = true;
  float rangeMax = 0.0f;
  bool ChangeRange = false;
  float IntMin = 0.0f;
  float IntMin2 = 0.0f;
  float IntMax = 0.0f;
  float IntMax2 = 0.0f;

  void onCreate() override;
  void update() override;
  void ChangeValue(float newRange);
};

}  // namespace fw
