#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/scene/sequence.h"
#include "platform/sound/sound_source.h"

namespace fw {

class fitil;

// The ground spinner: on `Boom` it spins up until `FTime`, wanders across the ground while it
// spins faster than `TranslateSpeed`, spins down, and at `BTime` bursts with a crackle and a
// ground mark and is parked below the ground.
class YULA : public Component {
  FW_COMPONENT(YULA)
 public:
  bool start_ = false;  // "start": spinning
  bool stop2 = false;
  float speed = 0.0f;
  float Forward = 0.0f;
  float Fade = 0.0f;
  float MaxSpeed = 0.0f;
  float TranslateSpeed = 0.0f;
  float FTime = 0.0f;
  float BTime = 0.0f;
  float posx = 0.0f;
  float posx2 = 0.0f;
  float posx3 = 0.0f;
  float posz = 0.0f;
  float posz2 = 0.0f;
  float posz3 = 0.0f;
  float wait = 0.0f;
  float lerp = 0.0f;
  Ref<ParticleEmitter> fire;
  Ref<ParticleEmitter> fire2;
  Ref<ParticleEmitter> boom;
  Ref<ParticleEmitter> boomTresk;
  Ref<Node> sled;
  std::vector<SoundClipPtr> sound;
  std::vector<SoundClipPtr> BoomSound;
  Ref<fitil> Fitil;
  Ref<Node> Object;
  Ref<SoundSource> Sound;

  void Boom();

  void start() override;
  void update() override;

 private:
  glm::vec3 placed_{0.0f};
  Sequence Fire();
  void drift(float dt);
  void burst();
};

}  // namespace fw
