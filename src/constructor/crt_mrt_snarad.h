#pragma once
#include "platform/scene/component.h"

namespace fw {

class ParticleEmitter;
class CreateMrt;

// A shell of the constructed battery: flies along its own up axis on a slowly curving path
// for its lifetime, then bursts with the flare, smoke and the charge's two effects, which
// wait below the ground from launch until then.
class CrtMrtSnarad : public Component {
  FW_COMPONENT(CrtMrtSnarad)
 public:
  bool boom = false;
  int E1 = 0;
  int E2 = 0;
  float AngleMin = 0.0f;
  float AngleMax = 0.0f;
  float SpeedMin = 0.0f;
  float SpeedMax = 0.0f;
  float Decel = 0.0f;
  float Speed = 0.0f;
  float AngleX = 0.0f;
  float AngleZ = 0.0f;
  float LifeTime = 0.0f;
  Ref<ParticleEmitter> BoomPart;
  Ref<ParticleEmitter> Smoke;
  Ref<ParticleEmitter> BoomPartN;
  Ref<fw::CreateMrt> CreateMrt;

  // Arms a freshly launched shell; called before its first frame.
  void CreateBoom(fw::CreateMrt& CrtMrt, float LT, int Eff1, int Clr1, int Eff2, int Clr2);

  void start() override;
  void update() override;

 private:
  void SetPart(int Part, int Clr);
  void SetColor(ParticleEmitter& Part, int Clr);
  void SetFrame(ParticleEmitter& Part, int Frame);
  void Boom();
};

}  // namespace fw
