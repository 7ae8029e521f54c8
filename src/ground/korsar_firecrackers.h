#pragma once
#include "ground/fuse_firecrackers.h"

namespace fw {

// A fuse firecracker that lights itself: from the tap its flame, smoke and sparks burn while
// Wait counts down; the flame ends (the body's texture shifts to its burnt look) below
// WaitSmoke, the sparks end (and the camera zooms out) below WaitSpark, and at 0 it bangs.
class KorsarFirecrackers : public FuseFirecrackers {
  FW_COMPONENT(KorsarFirecrackers)
 public:
  float Wait = 0.0f;
  float WaitSmoke = 0.0f;
  float WaitSpark = 0.0f;
  Ref<ParticleEmitter> FlamePart;
  Ref<ParticleEmitter> SmokePart;
  Ref<ParticleEmitter> SparkPart;
  int MatId = 0;
  float Offset = 0.0f;
  bool flame = false;
  bool smoke = false;

  void update() override;
};

}  // namespace fw
