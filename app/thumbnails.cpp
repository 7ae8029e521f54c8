#include "app/thumbnails.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/content.h"
#include "platform/core/log.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/graphics/screen.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"
#include "platform/render/graphics_context.h"
#include "platform/render/renderer.h"
#include "platform/render/text_layout.h"
#include "platform/scene/world.h"
#include "shell/catalog_caption.h"
#include "shell/pyrotechnics.h"

namespace fw {
namespace {
// World-space bounds of every mesh under a node.
bool meshBounds(const Node& n, glm::vec3& lo, glm::vec3& hi) {
  bool any = false;
  if (const MeshRenderer* m = n.get<MeshRenderer>(); m && m->enabled() && n.activeSelf()) {
    const glm::mat4 model = m->modelMatrix();
    // Planes and quads are flat: a unit cube would make a ground shadow a metre tall.
    glm::vec3 half(0.5f);
    if (m->mesh.kind == MeshKind::Plane) half.y = 0.0f;
    if (m->mesh.kind == MeshKind::Quad) half.z = 0.0f;
    for (int c = 0; c < 8; ++c) {
      const glm::vec3 corner((c & 1) ? half.x : -half.x, (c & 2) ? half.y : -half.y, (c & 4) ? half.z : -half.z);
      const glm::vec3 p = glm::vec3(model * glm::vec4(corner, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    any = true;
  }
  for (size_t i = 0; i < n.childCount(); ++i)
    if (n.child(i)->activeSelf()) any |= meshBounds(*n.child(i), lo, hi);
  return any;
}
}  // namespace

ThumbnailResult renderThumbnails(Content& content, GraphicsContext& context, Renderer& renderer, int size) {
  ThumbnailResult result;
  context.resize(size, size);
  for (const std::string& id : content.scenes().templateIds()) {
    Node* tmpl = content.scenes().findTemplate(id);
    const Pyrotechnics* item = tmpl ? tmpl->get<Pyrotechnics>() : nullptr;
    if (!item || !item->_sprite || item->_sprite->name.rfind("thumbs/", 0) != 0) continue;
    // A world of its own per item. Two frames let items that build their bodies on their first
    // frame do so; nothing is lit.
    World world(1);
    world.clock().setFixedFrameTime(1.0 / 60.0);
    Node& shown = world.instantiate(*tmpl, {0.0f, item->_height, 0.0f}, glm::quat(1, 0, 0, 0));
    world.step();
    world.step();
    glm::vec3 lo(1e9f), hi(-1e9f);
    if (!meshBounds(shown, lo, hi)) continue;
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const float radius = std::max(0.05f, glm::length(hi - lo) * 0.5f);
    const float fov = 30.0f;
    const float distance = radius / std::tan(glm::radians(fov) * 0.5f) * 1.15f;
    const glm::vec3 eye = centre + glm::normalize(glm::vec3(0.35f, 0.45f, -1.0f)) * distance;

    Node& cameraNode = world.createNode("Thumbnail Camera");
    cameraNode.setPosition(eye);
    cameraNode.setRotation(glm::quatLookAtLH(glm::normalize(centre - eye), glm::vec3(0, 1, 0)));
    Camera& camera = cameraNode.add<Camera>();
    camera.fieldOfView = fov;
    camera.nearClip = std::max(0.01f, distance - radius * 3.0f);
    camera.farClip = distance + 500.0f;
    world.setService(std::make_shared<Screen>(Screen{size, size}));
    DrawList list;
    SceneDrawing drawing;
    drawing.build(world, list);
    // A warm key light by the camera and a cool rim light behind, as on a product shot.
    list.lights.push_back({eye + glm::vec3(radius, radius * 2.0f, 0.0f), {1.0f, 0.85f, 0.7f}, 3.0f, distance * 4.0f, true});
    list.lights.push_back({centre + glm::vec3(-radius * 2.0f, radius * 2.0f, radius * 3.0f), {0.5f, 0.6f, 1.0f}, 1.5f,
                           radius * 8.0f, true});
    list.environment.exposure = 1.4f;
    if (const CatalogCaption* caption = tmpl->get<CatalogCaption>()) {
      // Bold words over the lower part of the picture, with a shadow to read over any colour.
      const TextLayout text(FontAtlas::defaultAtlas(), float(size) / 256.0f);
      TextStyle style;
      style.pixelSize = 40.0f;
      style.bold = true;
      style.align = TextAlign::Center;
      style.anchor = TextAnchor::Bottom;
      style.shadow = true;
      style.color = {1.0f, 0.93f, 0.6f, 1.0f};
      text.layout(caption->text, {0.5f * float(size), 0.94f * float(size)}, style, list.ui);
    }
    renderer.render(list, size, size);
    Image image = renderer.capture();
    const std::filesystem::path file = content.dataDir() / item->_sprite->name;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (writePng(file.string(), image)) {
      ++result.written;
    } else {
      ++result.failed;
      logError("cannot write " + file.string());
    }
  }
  return result;
}

}  // namespace fw
