#pragma once

namespace fw {

class MeshRenderer;
struct Material;

// Material slot `slot` of a renderer as that renderer's own instance, so that shifting its
// texture leaves the template and other items alone. Each call for a slot other than 0 makes a
// fresh copy, so callers that change a slot every frame keep the pointer. Null when the slot
// does not exist.
Material* ownMaterial(MeshRenderer& renderer, int slot);

}  // namespace fw
