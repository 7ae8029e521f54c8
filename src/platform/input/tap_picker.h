#pragma once
// Finds what a tap on the 3-D view touches. The app calls it for a touch that began and ended as
// a tap (not dragged, not over the UI) and, when a handler comes back, calls its onPointerClick():
//
//   if (TapPick pick = pickTap(world, *camera, touch.position)) pick.handler->onPointerClick();
//
// Every enabled MeshRenderer on an active node counts as the box its unit mesh fills, placed by
// meshScale and meshOffset inside the node and by the node's world pose. A ray through the pixel
// that hits a box exactly wins over one that only comes within `fingerRadius` pixels of it;
// among equals the nearest box wins. From that box's node the pick walks up to the first
// component that implements PointerClickHandler.
#include <glm/glm.hpp>

namespace fw {

class Camera;
class Node;
class World;
class PointerClickHandler;

struct TapPick {
  Node* node = nullptr;                    // the node whose mesh was hit
  PointerClickHandler* handler = nullptr;  // null when nothing up from it takes taps
  float distance = 0.0f;                   // along the ray, scene units
  explicit operator bool() const { return handler != nullptr; }
};

TapPick pickTap(const World& world, const Camera& camera, glm::vec2 pixel, float fingerRadius = 24.0f);

}  // namespace fw
