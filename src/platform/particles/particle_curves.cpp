#include "platform/particles/particle_curves.h"

#include <cmath>

namespace fw {

namespace {

// a + (b - a)·f, a component at a time (glm's vector operators are left as calls).
float blend(float a, float b, float f) { return a + (b - a) * f; }
glm::vec3 blend(const glm::vec3& a, const glm::vec3& b, float f) {
  return glm::vec3(blend(a.x, b.x, f), blend(a.y, b.y, f), blend(a.z, b.z, f));
}

// Shared by the three key types: find the segment around t and blend linearly.
template <typename Key, typename Value, typename Get>
Value evaluateKeys(const std::vector<Key>& keys, float t, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      float span = b.time - a.time;
      float f = span > 0.0f ? (t - a.time) / span : 1.0f;
      return blend(get(a), get(b), f);
    }
  }
  return get(keys.back());
}

}  // namespace

float Curve::evaluate(float t) const {
  return evaluateKeys(keys, t, 1.0f, [](const CurveKey& k) { return k.value; });
}

glm::vec4 ColorGradient::evaluate(float t) const {
  glm::vec3 rgb = evaluateKeys(colorKeys, t, glm::vec3(1.0f), [](const ColorKey& k) { return k.color; });
  float a = evaluateKeys(alphaKeys, t, 1.0f, [](const AlphaKey& k) { return k.alpha; });
  return glm::vec4(rgb, a);
}

float srgbToLinear(float c) {
  // Negative input takes the linear branch, so pow gets no negative base.
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace fw
