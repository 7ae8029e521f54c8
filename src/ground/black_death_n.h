#pragma once
#include "ground/fuse_firecrackers.h"
#include "ground/light_korsar.h"
#include "platform/scene/sequence.h"

namespace fw {

// A fuse firecracker that lights itself: from the tap a small fuse fire and smoke burn; after
// WaitStopFire the fire goes out and the body shows its burnt fuse; after WaitStartFlame more
// the fire flares with sparks and a flickering light. The bang comes WaitBoom seconds after
// the tap, independently of the flare.
class BlackDeathN : public FuseFirecrackers {
  FW_COMPONENT(BlackDeathN)
 public:
  float WaitStopFire = 0.0f;
  float WaitStartFlame = 0.0f;
  float WaitBoom = 4.0f;
  Ref<ParticleEmitter> FirePart;
  Ref<ParticleEmitter> SmokePart;
  Ref<ParticleEmitter> SparksPart;
  int MatId = 0;
  float Offset = 0.0f;
  bool flame = false;
  Ref<LightKorsar> FireLight;

  void update() override;

 private:
  Sequence StartFire();
  void BDBoom();
};

}  // namespace fw
