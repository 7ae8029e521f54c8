#pragma once
#include "platform/effects/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/sound/sound_source.h"

namespace fw {

// A shell under a battery cake that always wobbles, slows down at a fixed 10 units per second
// squared and bursts with a plain report from the battery's "ZaradAudio" child, whatever the
// burst's tag.
class SnaradGrad : public Component {
  FW_COMPONENT(SnaradGrad)
 public:
  Ref<ParticleEmitter> smoke;
  Ref<SoundSource> ZaradAudio;
  float AngleMin = 0.0f;
  float AngleMax = 0.0f;
  float SpeedMin = 0.0f;
  float SpeedMax = 0.0f;
  float Speed = 0.0f;
  float Angle = 0.0f;
  float Angle2 = 0.0f;
  float LifeTimeMin = 0.0f;
  float LifeTimeMax = 0.0f;
  float LifeTime = 0.0f;
  bool boom = false;
  int zaradcount = 0;

  void start() override;
  void update() override;

 private:
  void Boom();
};

}  // namespace fw
