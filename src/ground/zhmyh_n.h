#pragma once
#include "ground/fuse_firecrackers.h"

namespace fw {

// A fuse firecracker that fizzes before it bangs: its fuse's FitilStop calls FireStart, which
// plays the fizz emitter and sound, and the bang follows after the emitter's duration.
class ZhmyhN : public FuseFirecrackers {
  FW_COMPONENT(ZhmyhN)
 public:
  Ref<ParticleEmitter> FierPart;
  SoundClipPtr ZhmyhSound;

  void FireStart();
};

}  // namespace fw
