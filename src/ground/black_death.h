#pragma once
#include <vector>

#include "ground/light_korsar.h"
#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/scene/sequence.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {

// A single black firecracker beside the item base that lights itself on the tap: a small fuse
// fire, then the burnt-fuse look, then a flare with sparks and a flickering light; the bang
// comes WaitBoom seconds after the tap.
class BlackDeath : public Component {
  FW_COMPONENT(BlackDeath)
 public:
  Ref<ParticleEmitter> boomd;
  Ref<ParticleEmitter> boomd2;
  Ref<Node> boom_sled;
  float WaitStopFire = 0.0f;
  float WaitStartFlame = 0.0f;
  float WaitBoom = 4.0f;
  Ref<ParticleEmitter> FirePart;
  Ref<ParticleEmitter> SparksPart;
  Ref<ParticleEmitter> smoke_part;
  int mat_id = 0;
  float offset = 0.125f;
  std::vector<SoundClipPtr> Expl;
  float boomSledSize = 0.0f;
  float anglex = 0.0f;
  float angley = 0.0f;
  float anglez = 0.0f;
  bool flame = false;
  Ref<SoundSource> Sound;
  Ref<Pyrotechnics> Pyro;
  Ref<LightKorsar> FireLight;

  void onCreate() override;
  void update() override;

 private:
  Sequence StartFire();
  void Boom();
  glm::vec3 column_{0.0f};
};

}  // namespace fw
