#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/component.h"
#include "platform/sound/sound_source.h"

namespace fw {

// The flash: on `Boom` a bang, a burst waiting at a fixed height over the world origin, a
// light that climbs, holds and fades within 1.5 seconds, and a growing ground mark, while the
// item sinks into the ground.
class Flash : public Component {
  FW_COMPONENT(Flash)
 public:
  Ref<ParticleEmitter> boom_part;
  Ref<ParticleEmitter> boomInst;
  Ref<Node> _boom_sled;
  float _boomSledSise = 0.0f;
  float parthight = 0.35f;
  float anglex = 0.0f;
  float angley = 0.0f;
  float anglez = 0.0f;
  float wait = 0.0f;
  float sledSize = 0.1f;
  bool boom = false;
  Ref<Node> boomsld;
  std::vector<SoundClipPtr> Expl;
  Ref<SoundSource> Audio;
  Ref<PointLight> Svet;

  void Boom();

  void start() override;
  void update() override;
};

}  // namespace fw
