#pragma once
#include <vector>

#include "platform/effects/particle_emitter.h"
#include "platform/graphics/material.h"
#include "platform/scene/component.h"

namespace fw {

// The flyer's set-up: on its first frame it gives its eight fuse meshes one shared material,
// and lays out eight flames and, around its smoke emitter, a ring of eight lift-off flames.
// It plays none of them and has no per-frame behaviour.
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

  void start() override;

 private:
  void shareFuseMaterial();
};

}  // namespace fw
