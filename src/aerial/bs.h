#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/component.h"
#include "platform/scene/sequence.h"
#include "platform/sound/sound_source.h"

namespace fw {

class snarad;

// The battery cake: a grid of tubes that, once `Boom` is called, fires one shell per tube in a
// serpentine order, row by row, with a muzzle flash, a light flash and a launch sound per shot.
// It also holds what its shells share: the burst effects, the report sounds and their source.
class bs : public Component {
  FW_COMPONENT(bs)
 public:
  bool start_ = false;  // "start": the salvo has begun, the light fades
  int snaradcount = -1;
  Ref<ParticleEmitter> zalp;
  Ref<ParticleEmitter> ShotNew;
  Ref<snarad> Snarad;
  int z_size = 4;
  int x_size = 4;
  float y = 0.0f;
  float step = 0.3f;
  float start_x = 0.6f;
  float start_z = -0.6f;
  float WaitMin = 0.0f;
  float WaitMax = 0.0f;
  bool RandomZalp = false;
  bool End = false;
  bool EndPart = false;
  float EndMin = 0.0f;
  float EndMax = 0.0f;
  std::vector<Ref<ParticleEmitter>> Zaradi;
  std::vector<SoundClipPtr> ShotSound;
  std::vector<SoundClipPtr> ZaradSound;
  std::vector<SoundClipPtr> TreskSound;
  std::vector<SoundClipPtr> ShellkSound;
  float ShellWait = 1.0f;
  Ref<SoundSource> ShotAudio;
  Ref<SoundSource> ZaradAudio;
  Ref<PointLight> Svet;
  float SvetInt = 0.0f;
  float SvetZat = 0.0f;
  int SnaradsNumber = 0;
  int FiredSnaradsCount = 0;

  void Boom();
  // Starts the late second report of a "Shell" burst.
  void ShellSound();
  Sequence Shell();

  void start() override;
  void update() override;

 private:
  Sequence Zalp_Event();
  void chooseBurst(bool lastRow);
  void fire(const glm::vec3& tube);
};

}  // namespace fw
