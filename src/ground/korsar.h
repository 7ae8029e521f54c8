#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {

// A single firecracker beside the item base that lights itself on the tap: flame, smoke and
// sparks burn while Wait counts down (the flame ends below Wait_smoke with the body's texture
// shifted, the sparks below Wait_iskr with the camera's zoom-out), then it bangs.
class korsar : public Component {
  FW_COMPONENT(korsar)
 public:
  Ref<ParticleEmitter> boomd;
  Ref<ParticleEmitter> boomd2;
  Ref<Node> boom_sled;
  float Wait = 3.0f;
  float Wait_smoke = 3.0f;
  float Wait_iskr = 3.0f;
  float randomang = 4.0f;
  Ref<ParticleEmitter> flame_part;
  Ref<ParticleEmitter> smoke_part;
  Ref<ParticleEmitter> iskr_part;
  int mat_id = 0;
  float offset = 0.125f;
  std::vector<SoundClipPtr> Expl;
  float boomSledSize = 0.0f;
  float anglex = 0.0f;
  float angley = 0.0f;
  float anglez = 0.0f;
  bool flame = false;
  bool smoke = false;
  Ref<SoundSource> Sound;
  Ref<Pyrotechnics> Pyro;

  void onCreate() override;
  void update() override;

 private:
  void bang();
  glm::vec3 column_{0.0f};
};

}  // namespace fw
