#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {

// The dynamite stick: its fuse's FitilStop calls Boom, which bangs at once with one or two
// blast emitters readied at `parthight` in the item's column, and lays a ground mark.
class DYNAMIT : public Component {
  FW_COMPONENT(DYNAMIT)
 public:
  Ref<ParticleEmitter> boom_part;
  Ref<ParticleEmitter> boom_part2;
  Ref<ParticleEmitter> boomd2;
  Ref<ParticleEmitter> boomd3;
  Ref<Node> _boom_sled;
  float _boomSledSise = 0.0f;
  float parthight = 0.35f;
  float anglex = 0.0f;
  float angley = 0.0f;
  float anglez = 0.0f;
  std::vector<SoundClipPtr> Expl;
  Ref<SoundSource> Sound;

  void onCreate() override;
  void Boom();

 private:
  void CreateSled();
  glm::vec3 column_{0.0f};
};

}  // namespace fw
