#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "aerial/colour_gradient_field.h"
#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/scene/sequence.h"
#include "platform/sound/sound_source.h"

namespace fw {

// A rocket: stands on a random lean until `Boom`, then lifts off with its exhaust and a
// lift-off sound, accelerates to its top speed while it wobbles and drifts in the wind, and
// bursts when its flight time has run out, with a smoke puff, a report and, for rockets with
// crackle sounds, a crackle `TreskWait` seconds later.
class rocket : public Component {
  FW_COMPONENT(rocket)
 public:
  float speed = 0.0f;
  float max_speed = 0.0f;
  float forward = 0.1f;
  float angle = 0.0f;
  float veterMin = 0.0f;
  float veterMax = 0.0f;
  float anglex = 0.0f;
  float angley = 0.0f;
  float anglez = 0.0f;
  float LifeTimeMin = 0.0f;
  float LifeTimeMax = 0.0f;
  float LifeTime = 0.0f;
  Ref<ParticleEmitter> fire;
  Ref<ParticleEmitter> fire2;
  Ref<ParticleEmitter> boom;
  Ref<ParticleEmitter> smoke;
  std::vector<SoundClipPtr> VzletSound;
  std::vector<SoundClipPtr> BoomSound;
  std::vector<SoundClipPtr> TreskSound;
  float TreskWait = 0.0f;
  glm::vec3 pos{0.0f};
  ColorGradient FIRE_COLOR;
  bool LifeColor = false;
  ColorGradient LIFE_COLOR;
  Ref<SoundSource> Sound;
  bool start_ = false;  // "start": in flight
  bool stop = false;

  void Boom();

  void start() override;
  void update() override;

 private:
  Sequence Tresk();
};

}  // namespace fw
