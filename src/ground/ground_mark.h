#pragma once
#include <glm/glm.hpp>

namespace fw {

class Node;
class World;

// Lays a ground mark: a clone of `markTemplate` with no parent at `position`, lying flat
// (Euler x = 90) with a random whole-degree spin in [0, 359] about the vertical. Returns the
// clone so callers can scale it.
Node& layGroundMark(World& world, const Node& markTemplate, const glm::vec3& position);

}  // namespace fw
