#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/sound/sound_source.h"
#include "platform/scene/component.h"

namespace fw {

// The spinning ground flyer: its fuse's FitilStop calls Boom; it spins up on the ground, lifts
// off after 0.75 seconds climbing faster and faster while it drifts, and bursts in the air
// when its flight time (2.75 to 3 seconds, drawn when made) has run out.
class BUG : public Component {
  FW_COMPONENT(BUG)
 public:
  float angley = 0.0f;
  bool start = false;
  bool stop = false;
  float speed = 0.0f;
  float speed2 = 0.0f;
  float posx = 0.0f;
  float posx2 = 0.0f;
  float posz = 0.0f;
  float posz2 = 0.0f;
  float wait = 0.0f;
  Ref<ParticleEmitter> fire;
  Ref<ParticleEmitter> boom;
  Ref<ParticleEmitter> smoke;
  std::vector<SoundClipPtr> bugsound;
  Ref<SoundSource> Sound;

  void onCreate() override;
  void update() override;
  void Boom();

 private:
  void fly();
  void burst();
};

}  // namespace fw
