#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/ui/ui_pointer_events.h"
#include "platform/ui/ui_rect.h"

namespace fw {

enum class ScrollMovement { Unrestricted = 0, Elastic = 1, Clamped = 2 };

// Scrolls a content rectangle inside a viewport (its own rectangle unless `viewport` is set) by
// dragging. After a drag the content coasts with `inertia`; past its edges it springs back
// (Elastic, over about `elasticity` seconds) or stops at them (Clamped). With `paging`, the
// children of the content are pages: a drag ends by snapping to the nearest page, or to the
// next one in the direction of a flick.
class UiScrollRect : public Component, public UiBeginDragHandler, public UiDragHandler, public UiEndDragHandler {
  FW_COMPONENT(UiScrollRect)
 public:
  Ref<UiRect> content;
  Ref<UiRect> viewport;
  bool horizontal = true;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity left after one second of coasting
  bool paging = false;
  float pageSnapSpeed = 12.0f;      // fraction of the remaining way covered per second, times dt
  float flickVelocity = 400.0f;     // canvas units per second that turn a short drag into a page turn

  const glm::vec2& velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }
  // The page the content shows, or is snapping to.
  int currentPage() const;
  int pageCount() const;
  // Moves to a page, at once or by snapping.
  void setPage(int page, bool animate);

  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;
  void update() override;

 private:
  glm::vec4 viewRect() const;
  // How far the content, moved by `delta`, must move back to sit within the viewport.
  glm::vec2 overshoot(glm::vec2 delta) const;
  std::vector<glm::vec2> pagePositions() const;
  int nearestPage(glm::vec2 position) const;
  void moveContent(glm::vec2 position);
  glm::vec2 axes() const { return {horizontal ? 1.0f : 0.0f, vertical ? 1.0f : 0.0f}; }

  bool dragging_ = false;
  bool snapping_ = false;
  int snapPage_ = 0;
  int dragStartPage_ = 0;
  glm::vec2 pointerStart_{0.0f};
  glm::vec2 contentStart_{0.0f};
  glm::vec2 previousPosition_{0.0f};
  glm::vec2 velocity_{0.0f};
  // Asked every frame, at rest too, for the overshoot.
  mutable UiRectPath viewPath_;
  mutable UiRectPath contentPath_;
};

}  // namespace fw
