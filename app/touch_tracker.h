#pragma once
#include <map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/touch_input.h"

namespace fw {

// Turns pointer events (mouse, fingers, a script) into each frame's touch list: a touch
// begins, moves or stands, ends, and is gone the frame after it ended. Movement is summed
// over the frame, and so is the mouse wheel's turn.
class TouchTracker {
 public:
  void down(int id, glm::vec2 pos);
  void move(int id, glm::vec2 pos);
  void up(int id, glm::vec2 pos);
  bool isDown(int id) const;
  // Mouse-wheel notches (positive: away from the user), summed until taken for the frame.
  void wheel(float notches) { wheel_ += notches; }
  float takeWheel() { return std::exchange(wheel_, 0.0f); }
  // This frame's touches, in the order they began; advances to the next frame.
  std::vector<Touch> frame();

 private:
  struct State {
    Touch touch;
    glm::vec2 lastFramePos{0.0f};
    uint64_t order = 0;
    bool fresh = true;
    bool ended = false;
  };
  std::map<int, State> touches_;
  uint64_t nextOrder_ = 0;
  float wheel_ = 0.0f;
};

}  // namespace fw
