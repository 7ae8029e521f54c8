#pragma once
#include <glm/glm.hpp>

namespace fw {

class Node;
class Random;

// Tilts an item root by random Euler angles in its own frame: x, then y, then z drawn from
// [-halfWidth, halfWidth] per axis, both ends included. With `keepFirstChildLevel` the root's
// first child (a shadow or a base plate) is set back to world Euler (0, 0, 0).
glm::vec3 tiltAtRandom(Node& root, Random& random, const glm::vec3& halfWidth, bool keepFirstChildLevel);

// Sets the first child of `root`, if any, to the world Euler angles (0, 0, 0).
void levelFirstChild(Node& root);

// The item's column: its world x and z, the place on the ground under it. Effects that go off
// "where the item stands" use this, so an item in a show cell bangs in its own cell.
glm::vec3 columnPoint(const Node& root, float height);

}  // namespace fw
