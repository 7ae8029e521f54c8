#include "platform/render/light_select.h"

#include <algorithm>
#include <span>

namespace fw {

float lightInfluence(const LightDraw& light, const glm::vec3& centre, float radius) {
  if (light.intensity <= 0.0f || light.range <= 0.0f) return 0.0f;
  // Measured to the sphere's surface, and 0 when the light is inside it.
  const float d = std::max(0.0f, glm::length(light.position - centre) - radius);
  if (d >= light.range) return 0.0f;
  const float x = d / light.range;
  const float brightness = std::max({light.color.r, light.color.g, light.color.b});
  // Same fall-off as the shaders (see kLightingGlsl).
  const float fade = std::max(0.0f, 1.0f - x * x * x * x);
  // At half the range the fade is 0.9375, so the factor is about 0.879 / 7.25 = 0.12.
  return light.intensity * brightness * fade * fade / (1.0f + 25.0f * x * x);
}

LightSet selectLights(const std::vector<LightDraw>& lights, const glm::vec3& centre, float radius, bool forcePerPixel) {
  // The strongest kMaxLightsPerDraw, strongest first; of equal weights the one listed first
  // (so a frame is the same every run). Kept in place: this runs for every mesh of a frame.
  struct Candidate {
    float influence;
    size_t index;
  };
  Candidate best[kMaxLightsPerDraw];
  int count = 0;
  for (size_t i = 0; i < lights.size(); ++i) {
    const float w = lightInfluence(lights[i], centre, radius);
    if (!(w > 1e-4f)) continue;
    int at = count;
    while (at > 0 && best[at - 1].influence < w) --at;
    if (at == kMaxLightsPerDraw) continue;
    if (count < kMaxLightsPerDraw) ++count;
    for (int k = count - 1; k > at; --k) best[k] = best[k - 1];
    best[at] = {w, i};
  }
  const std::span<const Candidate> candidates(best, size_t(count));

  LightSet set;
  auto put = [&](int slot, const LightDraw& l) {
    set.positionRange[slot] = glm::vec4(l.position, l.range);
    set.color[slot] = glm::vec4(l.color * l.intensity, 0.0f);
  };
  for (const Candidate& c : candidates)
    if (forcePerPixel || lights[c.index].perPixel) put(set.pixelCount++, lights[c.index]);
  for (const Candidate& c : candidates)
    if (!(forcePerPixel || lights[c.index].perPixel)) put(set.pixelCount + set.vertexCount++, lights[c.index]);
  for (int i = set.total(); i < kMaxLightsPerDraw; ++i) {
    set.positionRange[i] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    set.color[i] = glm::vec4(0.0f);
  }
  return set;
}

}  // namespace fw
