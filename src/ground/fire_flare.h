#pragma once

namespace fw {

class ParticleEmitter;

// The flare of the black firecrackers: the fuse fire turns into a short, fast, dense flame and
// the smoke thickens. Shared by BlackDeathN and BlackDeath.
void setFlareFire(ParticleEmitter& fire);
void setFlareSmoke(ParticleEmitter& smoke);

}  // namespace fw
