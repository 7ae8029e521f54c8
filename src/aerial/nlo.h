#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/material.h"
#include "platform/scene/component.h"
#include "platform/sound/sound_source.h"

namespace fw {

// The flyer: on its first frame it gives its eight fuse meshes one shared material, and lays
// out eight flames and, around its smoke emitter, a ring of eight lift-off flames. Lifted off
// (scene data wires its fuse's end to Vzlet) it lights them all and climbs spinning for
// VzletTime seconds, then bursts where it is and is parked below the ground.
class NLO : public Component {
  FW_COMPONENT(NLO)
 public:
  static constexpr int kFuses = 8;

  NLO() : Fires(kFuses) {}

  std::vector<Ref<Node>> Fitils;
  Ref<ParticleEmitter> Fire;
  std::vector<Ref<ParticleEmitter>> Fires;
  float FitilLenght = 0.0f;
  Material* Mat = nullptr;
  Ref<ParticleEmitter> Smoke;
  Ref<ParticleEmitter> VzletFire;
  float VzletTime = 0.0f;   // seconds of flight
  float VzletSpeed = 0.0f;  // climbing speed at full thrust, units per second
  float SpinSpeed = 0.0f;   // degrees per second about its own axis
  Ref<ParticleEmitter> Boom;  // the burst at the end of the flight (a template)
  std::vector<SoundClipPtr> BoomSound;
  Ref<SoundSource> Sound;

  void Vzlet();
  void start() override;
  void update() override;

 private:
  static constexpr float kThrustRise = 0.6f;  // seconds to full thrust
  void shareFuseMaterial();
  void burst();
  std::vector<Ref<ParticleEmitter>> liftFlames_;
  bool flying_ = false;
  float flown_ = 0.0f;
};

}  // namespace fw
