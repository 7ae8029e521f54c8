/*
 * Translates mesh names to and from JSON, places a mesh relative to its node, and gives a renderer
 * its own material on request. The material list holds const pointers that may be shared, so
 * changes must go through material(), which first swaps a private copy into slot 0.
 */
#include "platform/graphics/mesh_renderer.h"

#include <array>

#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "platform/scene/node.h"

namespace fw {
namespace {
// Used in both directions, by read and write. Loaded is absent on purpose of the lookup: write
// then falls through to the file name.
constexpr std::array<std::pair<const char*, MeshKind>, 6> kKinds{{{"cylinder", MeshKind::Cylinder},
                                                                  {"cone", MeshKind::Cone},
                                                                  {"box", MeshKind::Box},
                                                                  {"sphere", MeshKind::Sphere},
                                                                  {"plane", MeshKind::Plane},
                                                                  {"quad", MeshKind::Quad}}};
}  // namespace

void FieldTraits<MeshRef>::read(MeshRef& v, const nlohmann::json& j, RefResolver&) {
  if (!j.is_string()) throw DataError("expected a mesh name");
  const std::string s = j.get<std::string>();
  for (const auto& [name, kind] : kKinds)
    if (s == name) {
      v = {kind, {}};
      return;
    }
  // The length test refuses a bare ".obj"; the file itself is not opened here.
  if (s.size() > 4 && s.substr(s.size() - 4) == ".obj") {
    v = {MeshKind::Loaded, s};
    return;
  }
  throw DataError("unknown mesh '" + s + "' (cylinder, cone, box, sphere, plane, quad or a .obj file)");
}

nlohmann::json FieldTraits<MeshRef>::write(const MeshRef& v) {
  for (const auto& [name, kind] : kKinds)
    if (v.kind == kind) return name;
  return v.asset;
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
  t.base<Component>();
  t.field("mesh", &MeshRenderer::mesh);
  t.field("materials", &MeshRenderer::materials);
  t.field("meshScale", &MeshRenderer::meshScale);
  t.field("meshOffset", &MeshRenderer::meshOffset);
}

glm::mat4 MeshRenderer::modelMatrix() const {
  // The scale applies to the mesh first, so it does not stretch the offset: x = 0.5 with scale 2
  // and offset 3 lands at 4 in the node's frame.
  return glm::scale(glm::translate(node().worldMatrix(), meshOffset), meshScale);
}

Material& MeshRenderer::material() {
  // Copies again when slot 0 no longer holds our instance, for example after someone assigned
  // another material. Otherwise the same instance comes back and earlier edits last. Do not keep
  // the reference across such an assignment, as the old copy may be freed.
  if (!own_ || materials.empty() || materials[0].get() != own_.get()) {
    own_ = std::make_shared<Material>(materials.empty() ? Material{} : *materials[0]);
    if (materials.empty())
      materials.push_back(own_);
    else
      materials[0] = own_;
  }
  return *own_;
}

}  // namespace fw
