#pragma once
#include "platform/scene/component.h"

namespace fw {

// Ties a point light to a particle emitter: the one on this node or, failing that, on its parent
// (a fire's light is a child of the fire).
//
// By default the light is on only while the emitter is emitting: the glow of a flame that is not
// yet lit, or has gone out, should not light the ground. With `followParticles` it glows for as
// long as the emitter's particles live, as bright as the share of them still alive and in their
// start colour: a burst lights the ground, the smoke and the air around it while it burns.
class EmitterLight : public Component {
  FW_COMPONENT(EmitterLight)
 public:
  bool followParticles = false;
  void update() override;

 private:
  float peakIntensity_ = -1.0f;  // the light's own intensity, taken on its first step
  int peakCount_ = 0;
};

}  // namespace fw
