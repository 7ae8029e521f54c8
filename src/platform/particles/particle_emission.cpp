#include "platform/particles/particle_emission.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace fw {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kMaxLoopsPerStep = 1000;  // a tiny duration and a long hitch must not spin forever

void scheduleBursts(const ParticleConfig::EmissionModule& e, float duration, double loopStart, double lt0,
                    double lt1, ParticleRng& rng, std::vector<EmitEvent>& out, float share) {
  for (const ParticleConfig::Burst& b : e.bursts) {
    double interval = b.interval > 0.0f ? double(b.interval) : 0.0;
    int cycles = b.cycles;
    if (interval <= 0.0) cycles = 1;  // no interval: the repeats would all coincide
    int c = 0;
    if (interval > 0.0 && lt0 > b.time) c = int(std::floor((lt0 - b.time) / interval));
    for (;; ++c) {
      if (cycles > 0 && c >= cycles) break;
      double ft = double(b.time) + double(c) * interval;
      if (ft >= duration || ft >= lt1) break;
      if (ft < lt0) continue;
      int n = rng.rangeInclusive(b.countMin, b.countMax);
      if (share < 1.0f && n > 0) n = std::max(1, int(std::lround(float(n) * share)));
      if (n > 0) out.push_back({loopStart + ft, n});
      if (interval <= 0.0) break;
    }
  }
}

glm::vec3 randomUnit(ParticleRng& rng) {
  float z = rng.range(-1.0f, 1.0f);
  float phi = rng.range(0.0f, 2.0f * kPi);
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return glm::vec3(r * std::cos(phi), r * std::sin(phi), z);
}

}  // namespace

void scheduleEmission(const ParticleConfig::EmissionModule& e, float duration, bool looping, double t0, double t1,
                      float& accum, ParticleRng& rng, std::vector<EmitEvent>& out, int64_t room, float share) {
  double d = std::max(1e-4, double(duration));
  if (!emissionWindow(e, d, looping, t0, t1)) return;

  // Bursts, cycle by cycle.
  if (!e.bursts.empty()) {
    double first = std::floor(t0 / d);
    for (int k = 0; k < kMaxLoopsPerStep; ++k) {
      double loopStart = (first + k) * d;
      if (loopStart >= t1) break;
      scheduleBursts(e, float(d), loopStart, std::max(t0, loopStart) - loopStart,
                     std::min(t1, loopStart + d) - loopStart, rng, out, share);
    }
  }

  const RateBirths r = rateBirths(e, d, t0, t1, accum, rng, room, share);
  for (int j = 0; j < r.kept; ++j) out.push_back({r.time(j), 1});
}

float keptShareOfBirths(float budget, const ParticleConfig& config) {
  if (budget >= 1.0f) return 1.0f;
  // Additive sprites rank by size on a log scale: a 3 cm spark ranks 0, a 1 m star 1. An
  // alpha-blended one costs many times a spark's drawing time (on a software rasteriser smoke
  // took a quarter of all the particles' time, from 2% of them), so it ranks near the sparks;
  // not quite at them, so that a shell's smoke still reads as a cloud at the budget's floor.
  constexpr float kSmall = 0.03f, kLarge = 1.0f, kAlphaBlendedRank = 0.25f;
  const auto& m = config.main;
  const float startSize = m.startSize.evaluate(0.5f, 0.5f) * m.startSizeMultiplier;
  const float rank =
      config.renderer.blend == BlendMode::Alpha
          ? kAlphaBlendedRank
          : std::clamp(std::log(std::max(startSize, 1e-6f) / kSmall) / std::log(kLarge / kSmall), 0.0f, 1.0f);
  // Over all ranks the cut averages the budget's; a trickle is always left.
  constexpr float kLeast = 0.05f;
  return std::clamp(1.0f - (1.0f - budget) * (1.5f - rank), kLeast, 1.0f);
}

ShapeSample sampleShape(const ParticleConfig::ShapeModule& s, ParticleRng& rng) {
  ShapeSample r{glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f)};
  if (!s.enabled) return r;
  bool surface = s.emitFrom == EmitFrom::Surface;
  switch (s.type) {
    case EmitterShape::Sphere:
    case EmitterShape::Hemisphere: {
      glm::vec3 d = randomUnit(rng);
      if (s.type == EmitterShape::Hemisphere) d.z = std::abs(d.z);
      float radius = surface ? s.radius : s.radius * std::cbrt(rng.unit());
      r = {d * radius, d};
      break;
    }
    case EmitterShape::Cone: {
      float theta = rng.range(0.0f, 2.0f * kPi);
      float frac = surface ? 1.0f : std::sqrt(rng.unit());
      float angle = glm::radians(s.angle);
      float tilt;
      if (s.radius > 1e-5f) {
        tilt = angle * frac;  // rays fan out from the base: the rim emits at the full angle
      } else {
        float c = rng.range(std::cos(angle), 1.0f);  // a point source: uniform over the solid angle
        tilt = std::acos(std::clamp(c, -1.0f, 1.0f));
      }
      glm::vec3 dir(std::sin(tilt) * std::cos(theta), std::sin(tilt) * std::sin(theta), std::cos(tilt));
      glm::vec3 base(s.radius * frac * std::cos(theta), s.radius * frac * std::sin(theta), 0.0f);
      if (!surface && s.length > 0.0f) base += dir * (s.length * rng.unit());
      r = {base, dir};
      break;
    }
    case EmitterShape::Circle: {
      float theta = rng.range(0.0f, 2.0f * kPi);
      float frac = surface ? 1.0f : std::sqrt(rng.unit());
      glm::vec3 dir(std::cos(theta), std::sin(theta), 0.0f);
      r = {dir * (s.radius * frac), dir};
      break;
    }
    case EmitterShape::Box: {
      glm::vec3 u(rng.unit() - 0.5f, rng.unit() - 0.5f, rng.unit() - 0.5f);
      if (surface) {
        // Pick a face with probability proportional to its area, then push the point onto it.
        glm::vec3 b = s.boxSize;
        float ax = b.y * b.z, ay = b.x * b.z, az = b.x * b.y;
        float pick = rng.unit() * (ax + ay + az);
        int axis = pick < ax ? 0 : (pick < ax + ay ? 1 : 2);
        u[axis] = rng.unit() < 0.5f ? -0.5f : 0.5f;
      }
      r = {u * s.boxSize, glm::vec3(0.0f, 0.0f, 1.0f)};
      break;
    }
  }
  if (!s.directionFromShape) r.direction = glm::vec3(0.0f, 0.0f, 1.0f);
  if (s.randomDirection > 0.0f) {
    glm::vec3 d = glm::mix(r.direction, randomUnit(rng), s.randomDirection);
    float len = glm::length(d);
    r.direction = len > 1e-6f ? d / len : randomUnit(rng);
  }
  return r;
}

glm::mat4 shapeMatrix(const ParticleConfig::ShapeModule& s) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), s.position);
  m = glm::rotate(m, glm::radians(s.rotation.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(s.rotation.x), glm::vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(s.rotation.z), glm::vec3(0, 0, 1));
  return m;
}

}  // namespace fw
