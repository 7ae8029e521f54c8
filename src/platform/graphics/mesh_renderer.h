#pragma once
#include <vector>

#include "platform/graphics/material.h"
#include "platform/render/draw_list.h"
#include "platform/scene/component.h"

namespace fw {

template <>
struct FieldTraits<MeshRef> {
  // "cylinder", "cone", "box", "sphere", "plane", "quad", or a file name ending in ".obj".
  static void read(MeshRef& v, const nlohmann::json& j, RefResolver&);
  static nlohmann::json write(const MeshRef& v);
};

// Draws a mesh with the node's world pose. Materials are shared with the template until
// `material()` is asked for: then the renderer gets an instance of its own, so changing its
// tiling or tint affects this renderer only.
class MeshRenderer : public Component {
  FW_COMPONENT(MeshRenderer)
 public:
  MeshRef mesh;
  std::vector<MaterialPtr> materials;
  // Places the unit mesh inside the node: scaled, then moved (both in the node's frame), so a
  // node's own scale can mean something else (a fuse's remaining length).
  glm::vec3 meshScale{1.0f};
  glm::vec3 meshOffset{0.0f};

  // Where the unit mesh stands in the world: the node's pose, then meshOffset and meshScale.
  glm::mat4 modelMatrix() const;

  // The first material as this renderer's own instance.
  Material& material();
  const Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }

 private:
  std::shared_ptr<Material> own_;
};

}  // namespace fw
