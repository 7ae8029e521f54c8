/*
 * Pointer events only edit the state kept per id; frame() alone turns it into phases and movement,
 * then drops finished touches and moves the baseline, so call it once per frame.
 */
#include "app/touch_tracker.h"

#include <algorithm>

namespace fw {

void TouchTracker::down(int id, glm::vec2 pos) {
  State s;
  s.touch = {id, TouchPhase::Began, pos, {0, 0}};
  s.lastFramePos = pos;
  s.order = nextOrder_++;
  touches_[id] = s;
}

void TouchTracker::move(int id, glm::vec2 pos) {
  auto it = touches_.find(id);
  // Moves for an unknown or already released id are dropped, so hovering or late events change
  // nothing.
  if (it == touches_.end() || it->second.ended) return;
  it->second.touch.position = pos;
}

void TouchTracker::up(int id, glm::vec2 pos) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  it->second.touch.position = pos;
  it->second.ended = true;
}

bool TouchTracker::isDown(int id) const {
  auto it = touches_.find(id);
  return it != touches_.end() && !it->second.ended;
}

std::vector<Touch> TouchTracker::frame() {
  std::vector<const State*> order;
  for (auto& [id, s] : touches_) {
    Touch& t = s.touch;
    // Measured from the previous call: x going 10, 12, 15 between calls gives 5, even while the
    // phase is Began.
    t.deltaPosition = t.position - s.lastFramePos;
    // A tap quicker than a frame still begins in one frame and ends in the next.
    if (s.ended && !s.fresh)
      t.phase = TouchPhase::Ended;
    else if (s.fresh)
      t.phase = TouchPhase::Began;
    else
      t.phase = t.deltaPosition == glm::vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
    order.push_back(&s);
  }
  // The map iterates by id, so press order is restored here; the pointers hold because erasing
  // waits until the touches are copied.
  std::sort(order.begin(), order.end(), [](const State* a, const State* b) { return a->order < b->order; });
  std::vector<Touch> out;
  for (const State* s : order) out.push_back(s->touch);
  for (auto it = touches_.begin(); it != touches_.end();) {
    if (it->second.ended && !it->second.fresh) {
      it = touches_.erase(it);
    } else {
      it->second.fresh = false;
      it->second.lastFramePos = it->second.touch.position;
      ++it;
    }
  }
  return out;
}

}  // namespace fw
