#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/sound/sound_source.h"

namespace fw {

// A roman candle star: flies along its own up axis with a decaying speed and constant turn
// rates, and bursts after its flight time into the launcher's burst effect `zaradcount`, with
// a report chosen by the burst's tag. Its launcher (`MultiplyRimSv` or `RimSvBig`) is its parent.
class SnaradRimSvBig : public Component {
  FW_COMPONENT(SnaradRimSvBig)
 public:
  Ref<ParticleEmitter> smoke;
  Ref<SoundSource> ZaradAudio;
  float AngleMin = 0.0f;
  float AngleMax = 0.0f;
  float SpeedMin = 0.0f;
  float SpeedMax = 0.0f;
  float Decel = 0.0f;
  float Speed = 0.0f;
  float AngleX = 0.0f;
  float AngleZ = 0.0f;
  float LifeTimeMin = 0.0f;
  float LifeTimeMax = 0.0f;
  float LifeTime = 0.0f;
  bool boom = false;
  int zaradcount = 0;
  Ref<Component> MultiplyRimSv;  // the launcher, either candle class

  void start() override;
  void update() override;

 private:
  void Boom();
};

}  // namespace fw
