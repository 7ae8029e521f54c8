#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace fw {

class Node;
class World;
class UiCanvas;

// One active node of a UI tree, placed on the screen. Drawing walks these front to back in
// reverse, hit testing back to front, so what is drawn on top is what a touch finds first.
struct UiElement {
  Node* node = nullptr;
  const UiCanvas* canvas = nullptr;
  glm::vec4 canvasRect{0.0f};  // canvas units, origin bottom left: min x, min y, max x, max y
  glm::vec2 screenMin{0.0f};   // pixels, origin top left
  glm::vec2 screenMax{0.0f};
  glm::vec2 canvasSize{0.0f};  // the whole canvas it lies on, canvas units
  float scale = 1.0f;          // pixels per canvas unit
  float alpha = 1.0f;          // product of the panel groups' alphas
  bool raycasts = true;        // every panel group above lets touches reach it
  // Pixels outside this box (a scroll view's viewport) are neither drawn nor touched.
  glm::vec4 clip{-1e30f, -1e30f, 1e30f, 1e30f};  // min x, min y, max x, max y
  bool contains(glm::vec2 px) const {
    return px.x >= screenMin.x && px.x <= screenMax.x && px.y >= screenMin.y && px.y <= screenMax.y &&
           px.x >= clip.x && px.x <= clip.z && px.y >= clip.y && px.y <= clip.w;
  }
};

// Every active node under every active canvas of the scene, in tree order (parents before
// children, children in order), which is the order they are drawn in.
std::vector<UiElement> layoutUi(const World& world, glm::vec2 screenSize);

// The screen size from the world's Screen service.
glm::vec2 screenSizeOf(const World& world);
// The size, in its own units, of the canvas that `node` lies under (the screen when none).
glm::vec2 canvasSizeOf(const Node& node);

}  // namespace fw
