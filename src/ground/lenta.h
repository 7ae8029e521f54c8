#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/material.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/sequence.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {

// The firecracker belt: 24 firecrackers (root children 2 to 25, in firing order) joined by a
// two-segment fuse. A tap lights the hanging lead ("Fitil/FIT"); when it has burnt, the fire
// moves onto the belt segment ("LENTA_FITIL") and a timed sequence sets the firecrackers off
// one by one at random pauses, each with a flash, a bang, a jolt of the belt and, every third
// bang, a ground mark.
class Lenta : public Component {
  FW_COMPONENT(Lenta)
 public:
  static constexpr int kFirecrackers = 24;

  Ref<ParticleEmitter> _fitFire;
  Ref<ParticleEmitter> _fitSmoke;
  Ref<ParticleEmitter> BoomPart;
  Ref<ParticleEmitter> fire;
  Ref<ParticleEmitter> smoke;
  Ref<Node> Fitil1;
  Ref<Node> Fitil2;
  float Fit1_Speed = 0.0f;
  float Fit2_Speed = 0.0f;
  Material* Fit1Mat = nullptr;
  Material* Fit2Mat = nullptr;
  float MinW = 0.0f;
  float MaxW = 0.0f;
  float anglez = 0.0f;
  float SledH = 0.001f;
  Ref<Node> boomsled;
  std::vector<SoundClipPtr> BoomSound;
  bool swap = false;
  bool fit = false;
  bool fit2 = false;
  int i = 0;
  int d = 0;
  Ref<SoundSource> AudioFit;
  Ref<SoundSource> AudioBoom;
  Ref<Pyrotechnics> Pyro;
  Ref<PointLight> Svet;

  void onCreate() override;
  void update() override;

 private:
  void switchToBelt();
  void burnBelt();
  void relaxTilt();
  Sequence Boom();
  void bang(Node& firecracker);
  void BoomAngle();
  void Zoom();
};

}  // namespace fw
