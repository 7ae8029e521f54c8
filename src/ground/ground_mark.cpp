/*
 * Clones a template into the world as a flat ground mark and leaves its size to the caller.
 */
#include "ground/ground_mark.h"

#include "platform/core/euler.h"
#include "platform/scene/world.h"

namespace fw {

Node& layGroundMark(World& world, const Node& markTemplate, const glm::vec3& position) {
  const int spin = world.random().range(0, 360);
  return world.instantiate(markTemplate, position, eulerToQuat({90.0f, 0.0f, float(spin)}));
}

}  // namespace fw
