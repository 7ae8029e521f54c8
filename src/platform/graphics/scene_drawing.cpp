/*
 * Rebuilds the draw list from the world: the camera first, then meshes, lights and decals, and
 * last whatever the contributors add. Components that are disabled or on an inactive node are left
 * out. Without an active camera the list stays empty and the contributors do not run.
 */
#include "platform/graphics/scene_drawing.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/graphics/camera.h"
#include "platform/graphics/decal.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/world.h"

namespace fw {
namespace {
bool shown(const Component& c) { return c.enabled() && c.node().activeInHierarchy(); }

// A mark lies flat on the ground whichever way its node was turned to lay it: the two node
// axes that lie closest to the ground plane give its size and its spin.
DecalDraw decalDraw(const Decal& d) {
  const glm::mat4 m = d.node().worldMatrix();
  // The matrix columns are the node's axes in world space, with their lengths as its scale.
  glm::vec3 axes[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
  auto steepness = [](const glm::vec3& a) {
    const float len = glm::length(a);
    // 0 for an axis lying flat, 1 for a vertical one. A zero-length axis counts as vertical, which
    // avoids dividing by zero and sorts it last.
    return len > 0.0f ? std::abs(a.y) / len : 1.0f;
  };
  // Stable, so ties keep the X, Y, Z order: an unturned node has steepness 0, 1, 0 and yields X,
  // then Z.
  std::stable_sort(std::begin(axes), std::end(axes),
            [&](const glm::vec3& a, const glm::vec3& b) { return steepness(a) < steepness(b); });
  const glm::vec3& first = axes[0];
  // An axis along +X gives 0 degrees, one along -Z gives 90.
  const float spin = glm::degrees(std::atan2(-first.z, first.x));
  // Only the ground-plane part of each axis counts: a flat axis of length 2 turns a size of 1.5
  // into 3, and a tilted one gives less.
  const glm::vec2 size = d.size * glm::vec2(glm::length(glm::vec2(first.x, first.z)),
                                            glm::length(glm::vec2(axes[1].x, axes[1].z)));
  return {d.node().position(), spin, size, {d.texture}, d.tint};
}
}  // namespace

bool SceneDrawing::build(World& world, DrawList& out) const {
  out.clear();
  const Camera* cam = activeCamera(world);
  if (!cam) return false;
  out.camera.view = cam->viewMatrix();
  out.camera.position = cam->node().position();
  out.camera.verticalFov = cam->fieldOfView;
  out.camera.nearPlane = cam->nearClip;
  out.camera.farPlane = cam->farClip;

  for (MeshRenderer* m : world.componentsOf<MeshRenderer>()) {
    if (!shown(*m)) continue;
    MeshDraw d;
    d.mesh = m->mesh;
    d.model = m->modelMatrix();
    // A mesh without materials is still drawn once, with the defaults of MeshDraw.
    if (m->materials.empty()) {
      out.meshes.push_back(std::move(d));
      continue;
    }
    // Every material slot draws: the first as the body, each further one over it.
    for (size_t slot = 0; slot < m->materials.size(); ++slot) {
      const Material* mat = m->materials[slot].get();
      if (!mat) continue;
      d.material.texture.name = mat->texture;
      d.material.tint = mat->tint;
      d.material.tiling = mat->tiling;
      d.material.offset = mat->offset;
      d.material.emission = mat->emission;
      d.material.unlit = mat->unlit;
      // Goes by slot number, so slot 1 is an overlay even when slot 0 is null and skipped.
      d.overlay = slot > 0;
      // Copied, not moved, because the next slot reuses the mesh and model in d.
      out.meshes.push_back(d);
    }
  }
  for (PointLight* l : world.componentsOf<PointLight>()) {
    if (!shown(*l) || l->intensity <= 0.0f) continue;
    out.lights.push_back({l->node().position(), l->color, l->intensity, l->range,
                          l->renderMode == LightRenderMode::PerPixel});
  }
  for (Decal* d : world.componentsOf<Decal>())
    if (shown(*d)) out.decals.push_back(decalDraw(*d));
  // Contributors run in the order they were added and can see the entries already gathered.
  for (const Contributor& c : contributors_) c(world, *cam, out);
  return true;
}

}  // namespace fw
