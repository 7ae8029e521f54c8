/*
 * Moves the content by writing its anchoredPosition, from drag events while a finger is down and
 * from update() otherwise. onBeginDrag() records the starting point, onDrag() places the content
 * relative to it, and update() meanwhile measures the speed that onEndDrag() and the later coast
 * use. After the drag, update() either snaps to snapPage_ or coasts and springs back. overshoot()
 * supplies the correction at the edges for both dragging and coasting, and pagePositions() the
 * targets for paging.
 */
#include "platform/ui/ui_scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/node.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"

namespace fw {
namespace {

// A critically damped spring towards `target`, taking about `smoothTime` seconds.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps an elasticity of zero from dividing by zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x), which stays between 0 and 1 for long frames, so a large step cannot make
  // the spring blow up.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the step has passed the target from either side; it then lands there and stops
  // instead of swinging back.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

// Dragging past the edge moves the content less and less, never more than the viewport.
float rubberDelta(float overStretching, float viewSize) {
  // Example: 100 units past the edge of a 500 unit viewport gives about 50. The sign of the input
  // is kept.
  if (viewSize <= 0.0f) return 0.0f;
  return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
         (overStretching < 0.0f ? -1.0f : 1.0f);
}

}  // namespace

void UiScrollRect::reflect(TypeBuilder<UiScrollRect>& t) {
  t.base<Component>();
  t.field("content", &UiScrollRect::content);
  t.field("viewport", &UiScrollRect::viewport);
  t.field("horizontal", &UiScrollRect::horizontal);
  t.field("vertical", &UiScrollRect::vertical);
  t.field("movementType", &UiScrollRect::movementType);
  t.field("elasticity", &UiScrollRect::elasticity);
  t.field("inertia", &UiScrollRect::inertia);
  t.field("decelerationRate", &UiScrollRect::decelerationRate);
  t.field("paging", &UiScrollRect::paging);
  t.field("pageSnapSpeed", &UiScrollRect::pageSnapSpeed);
  t.field("flickVelocity", &UiScrollRect::flickVelocity);
}

glm::vec4 UiScrollRect::viewRect() const {
  const UiRect* view = viewport.get();
  if (!view && !viewPath_.uiRect(node())) return glm::vec4(0.0f);
  const Node& n = view ? view->node() : node();
  return viewPath_.rect(n, viewPath_.canvasSize(n));
}

// The result is signed to be added to the position: with a viewport from 0 to 500 and content from
// 0 to 1200, a delta of 30 leaves a gap at the left and returns -30.
glm::vec2 UiScrollRect::overshoot(glm::vec2 delta) const {
  if (!content) return glm::vec2(0.0f);
  const glm::vec4 v = viewRect();
  const Node& cn = content->node();
  const glm::vec4 c = contentPath_.rect(cn, contentPath_.canvasSize(cn));
  glm::vec2 out(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    if (axes()[axis] == 0.0f) continue;
    const float cmin = c[axis] + delta[axis], cmax = c[axis + 2] + delta[axis];
    const float vmin = v[axis], vmax = v[axis + 2];
    if (cmax - cmin <= vmax - vmin)
      out[axis] = axis == 0 ? vmin - cmin : vmax - cmax;  // short content sits left, or at the top
    else if (cmin > vmin)
      out[axis] = vmin - cmin;
    else if (cmax < vmax)
      out[axis] = vmax - cmax;
  }
  return out;
}

void UiScrollRect::moveContent(glm::vec2 position) {
  if (!content) return;
  glm::vec2& p = content->anchoredPosition;
  if (horizontal) p.x = position.x;
  if (vertical) p.y = position.y;
}

// Gives the content position that lines up each page. It does not depend on the current scroll: a
// page at 800 with the content at 0 gives -800, and with the content at -300 the page is at 500,
// again giving -800. Children without a UiRect are skipped, so a page index can differ from the
// child index.
std::vector<glm::vec2> UiScrollRect::pagePositions() const {
  std::vector<glm::vec2> out;
  if (!content) return out;
  const glm::vec4 v = viewRect();
  const glm::vec2 canvas = canvasSizeOf(content->node());
  const Node& c = content->node();
  for (size_t i = 0; i < c.childCount(); ++i) {
    const UiRect* page = c.child(i)->get<UiRect>();
    if (!page) continue;
    const glm::vec4 r = page->canvasRect(canvas);
    // Horizontal pages line up on the viewport's left edge, vertical ones on its top.
    glm::vec2 shift(horizontal ? v.x - r.x : 0.0f, vertical && !horizontal ? v.w - r.w : 0.0f);
    out.push_back(content->anchoredPosition + shift);
  }
  return out;
}

int UiScrollRect::pageCount() const { return int(pagePositions().size()); }

// Distance counts only along the scrolling axes. A tie keeps the lower page, and no pages gives 0.
int UiScrollRect::nearestPage(glm::vec2 position) const {
  const std::vector<glm::vec2> pages = pagePositions();
  int best = 0;
  float bestDistance = INFINITY;
  for (size_t i = 0; i < pages.size(); ++i) {
    const float d = glm::distance(pages[i] * axes(), position * axes());
    if (d < bestDistance) {
      bestDistance = d;
      best = int(i);
    }
  }
  return best;
}

int UiScrollRect::currentPage() const {
  if (snapping_) return snapPage_;
  return content ? nearestPage(content->anchoredPosition) : 0;
}

// With `animate` only the target is set here and update() does the moving.
void UiScrollRect::setPage(int page, bool animate) {
  const std::vector<glm::vec2> pages = pagePositions();
  if (pages.empty()) return;
  snapPage_ = std::clamp(page, 0, int(pages.size()) - 1);
  velocity_ = glm::vec2(0.0f);
  snapping_ = animate;
  if (!animate) moveContent(pages[size_t(snapPage_)]);
}

void UiScrollRect::onBeginDrag(const PointerEvent& e) {
  if (!content) return;
  dragging_ = true;
  snapping_ = false;
  velocity_ = glm::vec2(0.0f);
  // From where the touch began, so the content stays under the finger past the drag threshold.
  pointerStart_ = e.canvasPressPosition;
  contentStart_ = content->anchoredPosition;
  previousPosition_ = contentStart_;
  dragStartPage_ = nearestPage(contentStart_);
}

void UiScrollRect::onDrag(const PointerEvent& e) {
  if (!dragging_ || !content) return;
  // Worked out from the start of the drag each time, not added up from deltas, so resistance at an
  // edge leaves no lasting offset from the finger.
  glm::vec2 position = contentStart_ + (e.canvasPosition - pointerStart_) * axes();
  if (movementType != ScrollMovement::Unrestricted) {
    // overshoot() measures from where the content is now, hence the difference. Adding `back` puts
    // the content exactly at the edge, and the elastic case then lets part of the excess through
    // again.
    const glm::vec2 back = overshoot(position - content->anchoredPosition);
    position += back;
    if (movementType == ScrollMovement::Elastic) {
      const glm::vec4 v = viewRect();
      for (int axis = 0; axis < 2; ++axis)
        if (back[axis] != 0.0f) position[axis] -= rubberDelta(back[axis], v[axis + 2] - v[axis]);
    }
  }
  moveContent(position);
}

void UiScrollRect::onEndDrag(const PointerEvent&) {
  if (!dragging_) return;
  dragging_ = false;
  if (!paging || !content) return;
  const std::vector<glm::vec2> pages = pagePositions();
  if (pages.empty()) return;
  int page = nearestPage(content->anchoredPosition);
  // A flick turns at least one page, towards where the content was going.
  const float speed = glm::length(velocity_ * axes());
  if (page == dragStartPage_ && speed > flickVelocity) {
    const glm::vec2 dir = velocity_ * axes();
    // Picks the neighbour lying in the direction of travel: with pages at 0 and -800 and a
    // velocity of -600, the product for page 1 is positive, so page 0 turns to page 1. At either
    // end there may be no such neighbour, and the page stays.
    for (int step : {-1, 1}) {
      const int next = page + step;
      if (next < 0 || next >= int(pages.size())) continue;
      if (glm::dot(pages[size_t(next)] - pages[size_t(page)], dir) > 0.0f) {
        page = next;
        break;
      }
    }
  }
  setPage(page, true);
}

void UiScrollRect::update() {
  if (!content) return;
  const float step = unscaledDt();
  // The drag speed below divides by the step.
  if (step <= 0.0f) return;
  glm::vec2 position = content->anchoredPosition;
  if (dragging_) {
    // Smoothed drag speed, handed to the coast when the finger lifts.
    if (inertia || paging)
      velocity_ = glm::mix(velocity_, (position - previousPosition_) / step, std::min(1.0f, step * 10.0f));
    previousPosition_ = position;
    return;
  }
  if (snapping_) {
    const std::vector<glm::vec2> pages = pagePositions();
    // Pages may have been removed since the snap began.
    if (pages.empty() || snapPage_ >= int(pages.size())) {
      snapping_ = false;
      return;
    }
    const glm::vec2 target = pages[size_t(snapPage_)];
    // At 60 frames a second and a speed of 12 this covers a fifth of the remaining way per frame;
    // the cap at 1 stops a long frame from passing the target.
    position += (target - position) * std::min(1.0f, step * pageSnapSpeed);
    if (glm::distance(position * axes(), target * axes()) < 0.5f) {
      position = target;
      snapping_ = false;
    }
    velocity_ = glm::vec2(0.0f);
    moveContent(position);
    previousPosition_ = content->anchoredPosition;
    return;
  }
  const glm::vec2 back = movementType == ScrollMovement::Unrestricted ? glm::vec2(0.0f) : overshoot(glm::vec2(0.0f));
  for (int axis = 0; axis < 2; ++axis) {
    if (axes()[axis] == 0.0f) continue;
    if (movementType == ScrollMovement::Elastic && back[axis] != 0.0f) {
      position[axis] = smoothDamp(position[axis], position[axis] + back[axis], velocity_[axis], elasticity, step);
      if (std::abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
    } else if (inertia) {
      // Raising the rate to the step makes the slowdown independent of frame rate: at 0.135, a
      // speed of 400 is 54 after one second. The cutoff below ends the tail that would otherwise
      // creep on.
      velocity_[axis] *= std::pow(decelerationRate, step);
      if (std::abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
      position[axis] += velocity_[axis] * step;
    } else {
      velocity_[axis] = 0.0f;
    }
  }
  // Measured again after coasting, so the content is pulled back to the edge within the same
  // frame.
  if (movementType == ScrollMovement::Clamped) position += overshoot(position - content->anchoredPosition);
  moveContent(position);
  previousPosition_ = content->anchoredPosition;
}

}  // namespace fw
