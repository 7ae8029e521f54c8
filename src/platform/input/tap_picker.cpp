#include "platform/input/tap_picker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/graphics/camera.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/input/touch_input.h"
#include "platform/scene/world.h"

namespace fw {
namespace {

// Entry distance of a ray into the box [-h, h] (local space), or a negative value for a miss.
float rayBox(const glm::vec3& origin, const glm::vec3& dir, const glm::vec3& h) {
  float tmin = 0.0f;
  float tmax = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    if (std::abs(dir[a]) < 1e-12f) {
      if (origin[a] < -h[a] || origin[a] > h[a]) return -1.0f;
      continue;
    }
    float t0 = (-h[a] - origin[a]) / dir[a];
    float t1 = (h[a] - origin[a]) / dir[a];
    if (t0 > t1) std::swap(t0, t1);
    tmin = std::max(tmin, t0);
    tmax = std::min(tmax, t1);
    if (tmin > tmax) return -1.0f;
  }
  return tmin;
}

PointerClickHandler* clickHandlerAbove(Node* from) {
  for (Node* n = from; n; n = n->parent())
    for (const auto& c : n->components())
      if (c->alive() && c->enabled())
        if (auto* h = dynamic_cast<PointerClickHandler*>(c.get())) return h;
  return nullptr;
}

}  // namespace

TapPick pickTap(const World& world, const Camera& camera, glm::vec2 pixel, float fingerRadius) {
  glm::vec3 origin, dir;
  camera.screenRay(pixel, origin, dir);
  // World size of one pixel at one unit of distance, for the finger margin.
  const float pixelAtUnit = 2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f) / float(std::max(1, camera.pixelHeight()));

  struct Best {
    Node* node = nullptr;
    float t = std::numeric_limits<float>::infinity();
  } exact, near;
  for (MeshRenderer* m : world.componentsOf<MeshRenderer>()) {
    if (!m->enabled() || !m->node().activeInHierarchy() || m->node().isTemplate()) continue;
    const glm::mat4 box = m->modelMatrix();
    const glm::mat4 toLocal = glm::inverse(box);
    if (!std::isfinite(toLocal[0][0])) continue;  // a flat scale of zero: nothing to hit
    // Affine maps keep the ray parameter, so local hits are at world distances.
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(origin, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(dir, 0.0f));
    const glm::vec3 half(0.5f);
    if (const float t = rayBox(o, d, half); t >= 0.0f && t < exact.t) exact = {&m->node(), t};
    if (exact.node) continue;
    // The margin grows with distance so that it covers the same number of pixels anywhere.
    const glm::vec3 centre = glm::vec3(box * glm::vec4(0, 0, 0, 1));
    const float margin = fingerRadius * pixelAtUnit * std::max(0.0f, glm::dot(centre - origin, dir));
    glm::vec3 padded;
    for (int a = 0; a < 3; ++a) {
      const float axisLength = glm::length(glm::vec3(box[a]));
      padded[a] = 0.5f + (axisLength > 0.0f ? margin / axisLength : 0.0f);
    }
    if (const float t = rayBox(o, d, padded); t >= 0.0f && t < near.t) near = {&m->node(), t};
  }
  const Best& hit = exact.node ? exact : near;
  TapPick pick;
  if (!hit.node) return pick;
  pick.node = hit.node;
  pick.distance = hit.t;
  pick.handler = clickHandlerAbove(hit.node);
  return pick;
}

}  // namespace fw
