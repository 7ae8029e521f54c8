#include "ground/material_slot.h"

#include <memory>

#include "platform/graphics/mesh_renderer.h"

namespace fw {

Material* ownMaterial(MeshRenderer& renderer, int slot) {
  if (slot < 0 || size_t(slot) >= renderer.materials.size()) return nullptr;
  if (slot == 0) return &renderer.material();
  // The renderer keeps an instance of its own for slot 0 only; other slots get a private copy.
  MaterialPtr& shared = renderer.materials[size_t(slot)];
  auto copy = std::make_shared<Material>(shared ? *shared : Material{});
  shared = copy;
  return copy.get();
}

}  // namespace fw
