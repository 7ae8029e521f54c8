/*
 * Retunes a fire and a smoke emitter by overwriting their lifetime, speed, size and rate.
 */
#include "ground/fire_flare.h"

#include "platform/effects/particle_emitter.h"

namespace fw {

// 50 particles a second living 0.2 to 0.25 s keep about 10 to 12 alive at once.
void setFlareFire(ParticleEmitter& fire) {
  fire.main().startLifetime.setBetween(0.2f, 0.25f);
  fire.main().startSpeed.setBetween(2.0f, 2.5f);
  fire.main().startSize.setBetween(0.5f, 0.6f);
  fire.emission().rateOverTime.setConstant(50.0f);
}

// 20 a second living 1 to 1.25 s keep about 20 to 25 alive.
void setFlareSmoke(ParticleEmitter& smoke) {
  smoke.main().startLifetime.setBetween(1.0f, 1.25f);
  smoke.main().startSpeed.setBetween(1.5f, 2.0f);
  smoke.main().startSize.setBetween(1.25f, 1.5f);
  smoke.emission().rateOverTime.setConstant(20.0f);
}

}  // namespace fw
