#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "aerial/colour_gradient_field.h"
#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/sound/sound_source.h"

namespace fw {

// The light rocket (the third letter of its name is the Cyrillic es, U+0441, as scene data
// spells it): flies like `rocket` but keeps its template pose, always colours its exhaust with
// `FIRE_COLOR`, and bursts with one report that replaces the lift-off sound, a crackle clip if
// it has any, else a bang.
class RoсketL : public Component {
  FW_COMPONENT(RoсketL)
 public:
  float speed = 0.0f;
  float max_speed = 0.0f;
  float forward = 0.1f;
  float angle = 0.0f;
  float veterMin = 0.0f;
  float veterMax = 0.0f;
  float anglex = 0.0f;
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
  glm::vec3 pos{0.0f};
  ColorGradient FIRE_COLOR;
  Ref<SoundSource> Sound;
  bool start_ = false;  // "start": in flight
  bool stop = false;

  void Boom();

  void start() override;
  void update() override;
};

}  // namespace fw
