#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {

// The spinning firecracker: its fuse's FitilStop calls Boom; it spins up on the ground,
// drifts and leans with its spin for two seconds, slows down, and bangs 3.7 seconds after
// ignition where it has drifted to, then parks below the ground.
class BlackM : public Pyrotechnics {
  FW_COMPONENT(BlackM)
 public:
  Ref<ParticleEmitter> fire;
  Ref<ParticleEmitter> boom;
  Ref<Node> sled;
  std::vector<SoundClipPtr> sound;
  Ref<SoundSource> Sound;
  bool start = false;
  bool stop2 = false;
  float speed = 0.0f;
  float posx = 0.0f;
  float posx2 = 0.0f;
  float posz = 0.0f;
  float posz2 = 0.0f;
  float wait = 0.0f;

  void onCreate() override;
  void update() override;
  void Boom();

 private:
  void bang();
};

}  // namespace fw
