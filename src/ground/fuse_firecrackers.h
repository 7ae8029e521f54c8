#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/point_light.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {

// A firecracker that goes off with one bang: on creation it tilts, and readies its explosion
// emitters and flash light in its column; Boom lays a ground mark, plays a random bang, fires
// the emitters and the flash and drops the body one unit. The flash then fades each frame.
// Used alone it is lit by a fuse whose FitilStop calls Boom; the members below light it
// their own ways.
class FuseFirecrackers : public Pyrotechnics {
  FW_COMPONENT(FuseFirecrackers)
 public:
  glm::vec3 RandomAngles{3.0f, 30.0f, 3.0f};
  Ref<ParticleEmitter> ExplPart;
  Ref<ParticleEmitter> Expl2Part;
  Ref<ParticleEmitter> Expl;
  Ref<ParticleEmitter> Expl2;
  float ExplPosY = 0.0f;
  Ref<Node> Sled;
  float SledSise = 0.0f;
  std::vector<SoundClipPtr> ExplSounds;
  Ref<SoundSource> Sound;
  Ref<PointLight> ExplLight;
  Ref<PointLight> EL;
  float LightRange = 0.0f;
  float LightIntensity = 0.0f;
  float LightTime = 0.0f;
  float LT = 0.0f;

  void onCreate() override;
  // The flash fade; members with their own per-frame step call it first.
  void update() override;
  void Boom();

 private:
  void CreateSled();
  // World x and z where the item stood when made: where its bang and mark go.
  glm::vec3 column_{0.0f};
};

}  // namespace fw
