#pragma once
#include "platform/effects/particle_emitter.h"
#include "shell/pyrotechnics.h"

namespace fw {

// The confetti shooter: a tap fires its one salvo, removes its cap (the root's second child)
// and plays its pop.
class Confeti : public Pyrotechnics {
  FW_COMPONENT(Confeti)
 public:
  Ref<ParticleEmitter> zalp;
  bool zalpa = false;
  float anglex = 0.0f;
  float anglez = 0.0f;
  float angley = 0.0f;

  void onCreate() override;
  void update() override;
};

}  // namespace fw
