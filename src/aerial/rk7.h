#pragma once
#include <vector>

#include "platform/graphics/point_light.h"
#include "platform/scene/component.h"

namespace fw {

class fitil;

// The rocket rack: once its item is lit it lights its five fuses at once and makes the rack's
// light flicker between two random thresholds for 3.15 seconds, then fade out.
class RK7 : public Component {
  FW_COMPONENT(RK7)
 public:
  static constexpr int kFuses = 5;

  std::vector<Ref<fitil>> Fitils;
  bool Play = false;
  bool faza = false;
  float wait = 3.15f;
  float range = 0.0f;
  Ref<PointLight> Svet;

  void start() override;
  void update() override;

 private:
  void flicker(PointLight& light, float dt);
};

}  // namespace fw
