#pragma once
#include "platform/effects/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/sound/sound_source.h"

namespace fw {

class bs;
class Pyrotechnics;

// An aerial shell fired by a battery cake (its parent). It flies along its own up axis with a
// speed that falls off linearly, turning at constant rates or, in wobble mode (`Grad`), swinging
// on a triangle wave; when its flight time runs out it bursts into the effect the battery chose
// for it, with a smoke puff and a report that follows the burst's tag.
class snarad : public Component {
  FW_COMPONENT(snarad)
 public:
  bool Grad = false;
  Ref<ParticleEmitter> smoke;
  Ref<SoundSource> ZaradAudio;
  float AngleMin = 0.0f;
  float AngleMax = 0.0f;
  float SpeedMin = 0.0f;
  float SpeedMax = 0.0f;
  float Decel = 0.0f;
  float Speed = 0.0f;
  float AngleX = 0.0f;
  float AngleZ = 0.0f;
  float LifeTimeMin = 0.0f;
  float LifeTimeMax = 0.0f;
  float waitDestr = 0.0f;
  float LifeTime = 0.0f;
  bool boom = false;
  int zaradcount = 0;
  float LifeTimeMinus = 0.0f;
  Ref<::fw::Pyrotechnics> Pyrotechnics;
  Ref<bs> BS;
  bool LastSnarad = false;

  void start() override;
  void update() override;

 private:
  void Boom();
};

}  // namespace fw
