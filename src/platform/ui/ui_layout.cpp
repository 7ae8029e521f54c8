/*
 * Flattens the active nodes under the world's canvases into a list of placed elements. The walk
 * descends until it meets a canvas, starts a fresh element with that canvas's scale and size, then
 * hands rectangle, alpha, touch catching and clip from parent to child. Parents are pushed before
 * their children, which gives the drawing order.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/graphics/screen.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_scroll_rect.h"

namespace fw {
namespace {

struct LayoutWalk {
  glm::vec2 screen;
  std::vector<UiElement>& out;

  void canvasRoot(Node& n) {
    const UiCanvas& canvas = *n.get<UiCanvas>();
    UiElement root;
    root.canvas = &canvas;
    root.scale = canvas.scaleFactor(screen);
    const glm::vec2 size = screen / root.scale;
    root.canvasRect = {0.0f, 0.0f, size.x, size.y};
    root.canvasSize = size;
    if (n.get<UiSafeArea>()) root.canvasRect = placeRect(n, root.canvasRect, size);
    // The root's rectangle is already settled here, so visit must not place it again.
    visit(n, root, false);
  }

  // `parent` carries the rectangle, alpha and touch catching handed down to `n`.
  void visit(Node& n, const UiElement& parent, bool placeOwnRect) {
    // Returning here drops the whole subtree, so children need no check of their ancestors.
    if (!n.activeSelf()) return;
    UiElement e = parent;
    e.node = &n;
    if (placeOwnRect) e.canvasRect = placeRect(n, parent.canvasRect, parent.canvasSize);
    if (const UiGroup* g = n.get<UiGroup>()) {
      e.alpha *= g->alpha;
      e.raycasts = e.raycasts && g->blocksRaycasts;
    }
    // Flipping y swaps the edges: on a screen 1000 pixels high at scale 2, canvas y 100 to 200
    // becomes pixel y 800 to 600, so the top edge gives the minimum.
    e.screenMin = {e.canvasRect.x * e.scale, screen.y - e.canvasRect.w * e.scale};
    e.screenMax = {e.canvasRect.z * e.scale, screen.y - e.canvasRect.y * e.scale};
    out.push_back(e);
    UiElement inner = e;
    if (const UiScrollRect* scroll = n.get<UiScrollRect>()) {
      glm::vec4 view = e.canvasRect;
      if (const UiRect* v = scroll->viewport.get()) view = v->canvasRect(screen / e.scale);
      const glm::vec4 px(view.x * e.scale, screen.y - view.w * e.scale, view.z * e.scale, screen.y - view.y * e.scale);
      // Intersecting with the inherited clip keeps nested scroll views inside the outer ones. Only
      // children get the narrower box; the scroll view's own element was pushed with the outer
      // clip.
      inner.clip = {std::max(e.clip.x, px.x), std::max(e.clip.y, px.y), std::min(e.clip.z, px.z), std::min(e.clip.w, px.w)};
    }
    for (size_t i = 0; i < n.childCount(); ++i) {
      Node& c = *n.child(i);
      // A nested canvas starts afresh, inheriting no alpha, touch blocking or clip from the nodes
      // above it.
      if (c.get<UiCanvas>())
        canvasRoot(c);
      else
        visit(c, inner, true);
    }
  }

  void scene(Node& n) {
    if (!n.activeSelf()) return;
    if (n.get<UiCanvas>()) {
      canvasRoot(n);
      return;
    }
    for (size_t i = 0; i < n.childCount(); ++i) scene(*n.child(i));
  }
};

}  // namespace

std::vector<UiElement> layoutUi(const World& world, glm::vec2 screenSize) {
  std::vector<UiElement> out;
  LayoutWalk walk{screenSize, out};
  for (const auto& root : world.roots()) walk.scene(*root);
  return out;
}

}  // namespace fw

namespace fw {

glm::vec2 screenSizeOf(const World& world) {
  const Screen* s = world.service<Screen>();
  const Screen fallback;
  return s ? glm::vec2(float(s->width), float(s->height)) : glm::vec2(float(fallback.width), float(fallback.height));
}

glm::vec2 canvasSizeOf(const Node& node) {
  const glm::vec2 screen = screenSizeOf(node.world());
  // The search starts at the node itself, so a canvas node gets its own size, and the nearest
  // canvas wins.
  for (const Node* n = &node; n; n = n->parent())
    if (const UiCanvas* c = n->get<UiCanvas>()) return c->canvasSize(screen);
  return screen;
}

}  // namespace fw
