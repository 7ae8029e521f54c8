#pragma once
// When particles are born (emission module over an emitter's cycles) and where (shape module).
// Both are pure functions of their inputs and the generator, shared by a system's own emission
// and by sub-emitter instances (which run the child's emission on a parent particle's age).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/particles/particle_config.h"
#include "platform/particles/particle_random.h"

namespace fw {

struct EmitEvent {
  double time;  // emitter time of the birth, seconds since emission began
  int count;
};

// The part of [t0, t1) an emitter emits in: cut at the end of a non-looping duration `d`
// (already at least 1e-4 s); false when nothing of it is left or emission is off.
inline bool emissionWindow(const ParticleConfig::EmissionModule& emission, double d, bool looping, double t0,
                           double& t1) {
  if (!emission.enabled || t1 <= t0) return false;
  if (!looping) t1 = std::min(t1, d);
  return t1 > t0;
}

// The births of a rate over time in an emission window [t0, t1) (see emissionWindow): the
// rate is read (drawn, when random) at the middle of the window within the cycle, the
// fractional remainder carries over in `accum`, and of `count` births only the `kept` most
// recent fit the emitter's room.
struct RateBirths {
  double t0 = 0.0, t1 = 0.0;
  float accum = 0.0f;  // the remainder after this window
  float rate = 0.0f;
  int count = 0, kept = 0;
  // The j-th kept birth, oldest first: the k-th most recent happened (accum + k) / rate before
  // the end of the window.
  double time(int j) const {
    const int k = count - 1 - j;
    double t = t1 - (double(accum) + k) / rate;
    return std::clamp(t, t0, t1);
  }
};

// The births of a rate (> 0) in [t0, t1) whose total, accum + rate·(t1 - t0), is known.
inline RateBirths rateBirthsOfTotal(double t0, double t1, double total, float rate, float& accum, int64_t room) {
  RateBirths r{t0, t1};
  double whole = std::floor(total);
  accum = float(total - whole);
  r.accum = accum;
  r.rate = rate;
  r.count = int(std::min(whole, 1e7));
  r.kept = int(std::min<int64_t>(r.count, std::max<int64_t>(room, 0)));
  return r;
}

inline RateBirths rateBirths(const ParticleConfig::EmissionModule& e, double d, double t0, double t1, float& accum,
                             ParticleRng& rng, int64_t room, float share) {
  float cycleT = 0.0f;
  if (e.rateOverTime.mode == MinMaxCurve::Mode::Curve) cycleT = float(std::fmod(0.5 * (t0 + t1), d) / d);
  float rate = e.rateOverTime.mode == MinMaxCurve::Mode::RandomBetween ? e.rateOverTime.evaluate(cycleT, rng.unit())
                                                                       : e.rateOverTime.evaluate(cycleT, 0.0f);
  if (share < 1.0f) rate *= share;
  if (rate <= 0.0f) return RateBirths{t0, t1};
  return rateBirthsOfTotal(t0, t1, double(accum) + double(rate) * (t1 - t0), rate, accum, room);
}

// Appends the births in the emitter-time window [t0, t1): rate over time (accumulating the
// fractional remainder in `accum` across calls, births spread evenly in the window) and bursts
// (each firing once per cycle of `duration`; with looping the cycle repeats). Without looping
// nothing is born at or after `duration`. Rate births past `room` (what the emitter still has
// space for) are dropped here, the oldest kept, so a huge rate costs no more than a full emitter.
// `share` (0, 1] scales the rate and each burst's count (a burst keeps at least one).
void scheduleEmission(const ParticleConfig::EmissionModule& emission, float duration, bool looping, double t0,
                      double t1, float& accum, ParticleRng& rng, std::vector<EmitEvent>& out, int64_t room,
                      float share = 1.0f);

// The share of its births an emitter keeps under a particle budget (1: all of them). What costs
// the most to draw for what it adds to the picture goes first: small sparks (many of them make
// one trail or spray) by their typical start size, and alpha-blended sprites (smoke), each a
// large sorted, blended, lit quad that lingers for seconds, nearly as much as the smallest.
// Large additive stars give up the least, so that a thinned burst keeps its shape.
float keptShareOfBirths(float budget, const ParticleConfig& config);

struct ShapeSample {
  glm::vec3 position;   // in the shape's frame
  glm::vec3 direction;  // unit length
};

ShapeSample sampleShape(const ParticleConfig::ShapeModule& shape, ParticleRng& rng);

// The shape module's own offset and rotation (R = Ry·Rx·Rz, degrees) as a matrix.
glm::mat4 shapeMatrix(const ParticleConfig::ShapeModule& shape);

}  // namespace fw
