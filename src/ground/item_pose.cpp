/*
 * Supplies the random starting tilt and the ground point that items use when they are created.
 */
#include "ground/item_pose.h"

#include "platform/core/random.h"
#include "platform/scene/node.h"

namespace fw {

glm::vec3 tiltAtRandom(Node& root, Random& random, const glm::vec3& halfWidth, bool keepFirstChildLevel) {
  const float x = random.range(-halfWidth.x, halfWidth.x);
  const float y = random.range(-halfWidth.y, halfWidth.y);
  const float z = random.range(-halfWidth.z, halfWidth.z);
  root.rotateSelf({x, y, z});
  // Done after the root has turned, because a later turn would carry the child along and tilt it
  // again.
  if (keepFirstChildLevel) levelFirstChild(root);
  return {x, y, z};
}

void levelFirstChild(Node& root) {
  if (Node* first = root.child(0)) first->setEulerAngles({0.0f, 0.0f, 0.0f});
}

glm::vec3 columnPoint(const Node& root, float height) {
  const glm::vec3 p = root.position();
  return {p.x, height, p.z};
}

}  // namespace fw
