#pragma once
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/material.h"
#include "shell/pyrotechnics.h"

namespace fw {

// The sparkler: a tap lights it; it burns while `offset` (the scroll of its burning texture,
// material slot 2) rises from its start to 0.74 at 0.02 per second, its sparks sink with the
// burning end down the rod's coated length over the whole burn and its hiss fades over the last
// stretch.
class BENGAL : public Pyrotechnics {
  FW_COMPONENT(BENGAL)
 public:
  static constexpr float kBurntOffset = 0.74f;

  float offset = 0.245f;
  Ref<ParticleEmitter> fire;
  bool stop = false;
  // How far the burning end (and the sparks) sinks from lighting to burn-out, in scene units.
  float BurnLength = 0.3f;

  void onCreate() override;
  void update() override;

 private:
  Material* burning_ = nullptr;
  float sinkSpeed_ = 0.0f;
};

}  // namespace fw
