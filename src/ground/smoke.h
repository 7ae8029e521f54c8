#pragma once
#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/sound/sound_source.h"
#include "platform/scene/component.h"

namespace fw {

// The smoke item: its fuse's FitilStop calls Boom; it then smokes and hisses for a time drawn
// between LifeTimeMin and LifeTimeMax when the item was made.
class SMOKE : public Component {
  FW_COMPONENT(SMOKE)
 public:
  float anglex = 0.0f;
  float angley = 0.0f;
  float anglez = 0.0f;
  bool boom = false;
  bool stop = false;
  float LifeTimeMin = 0.0f;
  float LifeTimeMax = 0.0f;
  float LifeTime = 0.0f;
  Ref<ParticleEmitter> part;
  SoundClipPtr sound;
  float volume = 0.0f;
  Ref<SoundSource> Sound;

  void onCreate() override;
  void update() override;
  void Boom();
};

}  // namespace fw
