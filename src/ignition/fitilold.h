#pragma once
#include <glm/glm.hpp>

#include "platform/effects/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/sound/sound_source.h"

namespace fw {

// The older fuse: once its item is lit it moves the whole fuse node along its own axes until
// one local coordinate passes `fitil_depth`, then counts `Wait` down, stopping its sparks once
// less than `iskr_stop` remains and its smoke and hiss at zero. It raises no event.
class fitilold : public Component {
  FW_COMPONENT(fitilold)
 public:
  Ref<ParticleEmitter> fit_fire;
  Ref<ParticleEmitter> fit_smoke;
  glm::vec3 fit_speed{0.0f};
  float Wait = 3.0f;
  float iskr_stop = 2.0f;
  float fitil_depth = 0.151f;
  float randomang = 4.0f;
  int pipka = 0;
  float fireangle = 0.0f;
  bool fit = false;
  bool zal = false;
  float anglex = 0.0f;
  float anglez = 0.0f;
  bool fit_stop = false;
  Ref<ParticleEmitter> fire;
  Ref<ParticleEmitter> smoke;
  Ref<SoundSource> Sound;

  void start() override;
  void update() override;
};

}  // namespace fw
