#include "platform/graphics/scene_drawing.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/graphics/camera.h"
#include "platform/graphics/decal.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/world.h"

namespace fw {
namespace {
bool shown(const Component& c) { return c.enabled() && c.node().activeInHierarchy(); }
}  // namespace

bool SceneDrawing::build(World& world, DrawList& out) const {
  out.clear();
  const Camera* cam = nullptr;
  for (Camera* c : world.componentsOf<Camera>())
    if (shown(*c)) {
      cam = c;
      break;
    }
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
    d.model = glm::scale(glm::translate(m->node().worldMatrix(), m->meshOffset), m->meshScale);
    if (const Material* mat = m->sharedMaterial()) {
      d.material.texture.name = mat->texture;
      d.material.tint = mat->tint;
      d.material.tiling = mat->tiling;
      d.material.offset = mat->offset;
      d.material.emission = mat->emission;
      d.material.unlit = mat->unlit;
    }
    out.meshes.push_back(std::move(d));
  }
  for (PointLight* l : world.componentsOf<PointLight>()) {
    if (!shown(*l) || l->intensity <= 0.0f) continue;
    out.lights.push_back({l->node().position(), l->color, l->intensity, l->range,
                          l->renderMode == LightRenderMode::PerPixel});
  }
  for (Decal* d : world.componentsOf<Decal>()) {
    if (!shown(*d)) continue;
    const Node& n = d->node();
    const glm::vec3 s = n.localScale();
    out.decals.push_back({n.position(), n.eulerAngles().y, d->size * glm::vec2(s.x, s.z), {d->texture}, d->tint});
  }
  for (const Contributor& c : contributors_) c(world, *cam, out);
  return true;
}

}  // namespace fw
