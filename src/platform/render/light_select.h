#pragma once
// Picks the point lights that matter for one draw (at most kMaxLightsPerDraw) and packs them
// the way the shaders read them: per-pixel lights first, then per-vertex ones. No GL here.
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/draw_list.h"

namespace fw {

constexpr int kMaxLightsPerDraw = 8;

struct LightSet {
  glm::vec4 positionRange[kMaxLightsPerDraw];  // xyz position, w range
  glm::vec4 color[kMaxLightsPerDraw];          // rgb colour times intensity
  int pixelCount = 0;                          // [0, pixelCount) are per pixel
  int vertexCount = 0;                         // then vertexCount per vertex
  int total() const { return pixelCount + vertexCount; }
};

// How much a light can add at a sphere (centre, radius): 0 when out of range.
float lightInfluence(const LightDraw& light, const glm::vec3& centre, float radius);

// The strongest lights reaching the sphere, strongest first within each group. With
// forcePerPixel every chosen light is evaluated per pixel (the ground: one huge quad has no
// vertices worth lighting).
LightSet selectLights(const std::vector<LightDraw>& lights, const glm::vec3& centre, float radius,
                      bool forcePerPixel = false);

}  // namespace fw
