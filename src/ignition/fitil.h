#pragma once
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/material.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/sound/sound_source.h"

namespace fw {

class Pyrotechnics;

// The fuse. Once its item is lit it starts fire, smoke and hiss, burns its mesh (child 0)
// down by shrinking the mesh's Y scale, sparks on for `iskr_stop` seconds after burning out
// (then asks for auto-zoom) and raises `FitilStop` `Wait` seconds after burning out.
class fitil : public Component {
  FW_COMPONENT(fitil)
 public:
  Ref<ParticleEmitter> _fitFire;
  Ref<ParticleEmitter> _fitSmoke;
  float _fitSpeed = 0.0f;
  float randomang = 4.0f;
  float Wait = 3.0f;
  float iskr_stop = 2.0f;
  float fireangle = 0.0f;
  bool FitStart = false;
  bool check = false;
  bool Play = false;
  Ref<ParticleEmitter> fire;
  Ref<ParticleEmitter> smoke;
  Ref<Node> Fitobj;
  Ref<Node> Fitobjtrns;
  Material* Mat = nullptr;
  Ref<SoundSource> Sound;
  bool fit_stop = false;
  bool SetPyro = true;
  Ref<Pyrotechnics> Pyro;
  float StartFireY = 0.015f;
  float StartSmokeY = 0.035f;
  Event FitilStop;

  void start() override;
  void update() override;

 private:
  void FireStop();
  void FitStop();
};

}  // namespace fw
