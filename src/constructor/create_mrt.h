#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "constructor/charge_table.h"
#include "platform/audio/sound_clip.h"
#include "platform/scene/component.h"
#include "platform/scene/sequence.h"

namespace fw {

class Pyrotechnics;
class ParticleEmitter;
class SoundSource;
class PointLight;
class CrtMrtSnarad;
class Create;

// The constructed battery: a catalog item without a fuse that, once lit, fires the ten
// charges programmed on the constructor screen, each from its own tube at its start delay.
// The charge's effects, colours, lifetime and the magazine variant are read at the moment
// of its shot, so edits made before a shot still reach it.
class CreateMrt : public Component {
  FW_COMPONENT(CreateMrt)
 public:
  bool Activ = false;
  Ref<Pyrotechnics> Pyro;
  std::vector<Ref<Node>> MrtMesh;
  std::vector<glm::vec3> ShotsPos;  // 0-9 variant 0, 10-19 variant 1
  std::vector<float> ShotsAngle;
  Ref<ParticleEmitter> Shot;
  Ref<CrtMrtSnarad> Snarad;
  std::vector<Ref<ParticleEmitter>> Effects;  // bursts 0-6, the tail of effect 8 at 7
  std::vector<glm::vec4> FlareColor;
  std::vector<glm::vec4> EffectColor;
  Ref<SoundSource> BoomAudio;
  Ref<SoundSource> ShotAudio;  // scene data name "ShоtAudio", with a Cyrillic o
  std::vector<SoundClipPtr> ShotSounds;
  Ref<PointLight> ShotLight;
  std::vector<SoundClipPtr> BoomSounds;
  std::vector<SoundClipPtr> CrackleSounds;  // 0-2 after effect 6, 3-4 with effect 3
  std::vector<SoundClipPtr> ShellSounds;
  Ref<fw::Create> Create;

  void Boom();
  void PlayBoom(int E1, int E2);

  void start() override;
  void update() override;

 private:
  Sequence Zalp_Event(int i, float Wait);
  Sequence PlayShell();
  Sequence PlayCrackle();
  // The program and variant to fire: the screen's, or built-in program 0 with variant 0 when
  // the scene has no constructor screen.
  const ChargeTable& program() const;
  bool variant1() const;
  void playRandom(SoundSource* source, const std::vector<SoundClipPtr>& clips, int from, int to);
};

}  // namespace fw
