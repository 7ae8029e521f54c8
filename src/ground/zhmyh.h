#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {

// A single firecracker that fizzes, then bangs: its fuse's FitilStop calls Boom, which starts
// the fizz (Expl entry 0); the bang (Expl entry 1) comes in the first frame that finds the fizz
// emitter stopped.
class Zhmyh : public Component {
  FW_COMPONENT(Zhmyh)
 public:
  Ref<ParticleEmitter> fire_part;
  Ref<ParticleEmitter> boom_part2;
  Ref<ParticleEmitter> boomd3;
  Ref<Node> _boom_sled;
  bool boom = false;
  bool boom2 = false;
  std::vector<SoundClipPtr> Expl;
  Ref<SoundSource> Sound;

  void onCreate() override;
  void update() override;
  void Boom();

 private:
  glm::vec3 column_{0.0f};
};

}  // namespace fw
