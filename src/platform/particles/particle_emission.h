#pragma once
// When particles are born (emission module over an emitter's cycles) and where (shape module).
// Both are pure functions of their inputs and the generator, shared by a system's own emission
// and by sub-emitter instances (which run the child's emission on a parent particle's age).
#include <vector>

#include <glm/glm.hpp>

#include "platform/particles/particle_config.h"
#include "platform/particles/particle_random.h"

namespace fw {

struct EmitEvent {
  double time;  // emitter time of the birth, seconds since emission began
  int count;
};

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
