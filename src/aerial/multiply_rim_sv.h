#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {

// A roman candle that is itself the item base: on `Boom` a fountain, then 31 stars over six
// tubes (see roman_candle_salvo.h). Taps and show mode work as for any item.
class MultiplyRimSv : public Pyrotechnics {
  FW_COMPONENT(MultiplyRimSv)
 public:
  std::vector<glm::vec3> ShotsPos;
  float WaitMin = 0.0f;
  float WaitMax = 0.0f;
  Ref<ParticleEmitter> Shot;
  Ref<ParticleEmitter> ShotNew;
  Ref<ParticleEmitter> Snarad;
  std::vector<Ref<ParticleEmitter>> Zarads;
  Ref<ParticleEmitter> Fontan;
  std::vector<SoundClipPtr> ShotSounds;
  std::vector<SoundClipPtr> ZaradSound;
  std::vector<SoundClipPtr> TreskSound;
  SoundClipPtr FontanSound;
  int Step = 0;
  int ZaradCount = 0;
  Ref<SoundSource> ShotAudio;
  Ref<SoundSource> ZaradAudio;

  void Boom();

  void start() override;
};

}  // namespace fw
