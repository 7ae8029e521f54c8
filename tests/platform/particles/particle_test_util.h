#pragma once
// Small fixtures shared by the particle tests: a quiet emitter to start from and helpers to
// step a system and read its particles.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/particles/particle_system.h"

namespace fw::test {

// No emission, no shape spread, speed 0, long life, not playing until told.
inline ParticleConfig quietConfig() {
  ParticleConfig c;
  c.main.playOnAwake = false;
  c.main.duration = 10.0f;
  c.main.looping = false;
  c.main.startLifetime = MinMaxCurve::constant(100.0f);
  c.main.startSpeed = MinMaxCurve::constant(0.0f);
  c.main.simulationSpace = SimulationSpace::World;
  c.emission.rateOverTime = MinMaxCurve::constant(0.0f);
  c.shape.enabled = false;
  return c;
}

inline ParticleConfig::Burst burst(float time, int count, int cycles = 1, float interval = 0.01f) {
  ParticleConfig::Burst b;
  b.time = time;
  b.countMin = b.countMax = count;
  b.cycles = cycles;
  b.interval = interval;
  return b;
}

inline void run(ParticleSystem& ps, float seconds, float dt, const glm::mat4& m = glm::mat4(1.0f)) {
  int steps = int(seconds / dt + 0.5f);
  for (int i = 0; i < steps; ++i) ps.simulate(dt, m);
}

inline ParticleInstances instances(const ParticleSystem& ps, const glm::mat4& m = glm::mat4(1.0f)) {
  ParticleBatch b;
  ps.writeInstances(b, m);
  return b.instances;
}

}  // namespace fw::test
