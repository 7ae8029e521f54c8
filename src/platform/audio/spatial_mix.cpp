/*
 * Splits a voice into an unpanned part and a positional part for one listener, then turns that
 * split into left and right gains. computeVoiceMix fills the VoiceMix that left() and right()
 * read.
 */
#include "platform/audio/spatial_mix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fw {

float distanceAttenuation(float distance, float minDistance, float maxDistance) {
  // The inner max keeps the bounds ordered, which std::clamp requires.
  float d = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
  return minDistance / d;
}

float VoiceMix::left() const {
  // Maps pan -1..1 to 0..pi/2; pan 0 gives cos = sin = 0.707, matching the 2-D part's factor.
  float a = (pan + 1.0f) * 0.25f * std::numbers::pi_v<float>;
  return gain2D * std::numbers::sqrt2_v<float> * 0.5f + gain3D * attenuation * std::cos(a);
}

float VoiceMix::right() const {
  float a = (pan + 1.0f) * 0.25f * std::numbers::pi_v<float>;
  return gain2D * std::numbers::sqrt2_v<float> * 0.5f + gain3D * attenuation * std::sin(a);
}

VoiceMix computeVoiceMix(const VoiceParams& v, const AudioListener& l) {
  VoiceMix m;
  m.gain2D = (1.0f - v.spatialBlend) * v.volume;
  m.gain3D = v.spatialBlend * v.volume;
  glm::vec3 offset = v.position - l.position;
  float d = glm::length(offset);
  m.attenuation = distanceAttenuation(d, v.minDistance, v.maxDistance);
  glm::vec3 right = glm::cross(l.up, l.forward);  // left-handed, Y up, Z forward: +X
  float rl = glm::length(right);
  // With no usable direction, pan keeps its centred default.
  if (d > 1e-6f && rl > 1e-6f) m.pan = std::clamp(glm::dot(offset / d, right / rl), -1.0f, 1.0f);
  return m;
}

}  // namespace fw
