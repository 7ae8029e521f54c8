#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace fw {

class Node;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};       // pixels, origin top left
  glm::vec2 deltaPosition{0.0f};  // pixels moved since the last frame
  bool inProgress() const { return phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary; }
  bool ended() const { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
};

// This frame's touches: those in progress and those that ended during the frame, in the order
// they began, and the mouse wheel's turn. The platform layer (SDL events, a script, a test)
// fills it at the start of each frame; the UI toolkit answers whether a touch is over one of
// its elements.
class TouchInput {
 public:
  const std::vector<Touch>& touches() const { return touches_; }
  void setTouches(std::vector<Touch> t) { touches_ = std::move(t); }
  // Mouse-wheel notches turned this frame (positive: away from the user), on a desktop.
  float wheel() const { return wheel_; }
  void setWheel(float notches) { wheel_ = notches; }
  bool multiTouchEnabled() const { return multiTouch_; }
  void setMultiTouchEnabled(bool on) { multiTouch_ = on; }

  // Whether the finger is over a UI element, and which element the UI holds as selected.
  std::function<bool(int fingerId)> overUi = [](int) { return false; };
  std::function<Node*()> selectedUi = [] { return static_cast<Node*>(nullptr); };

 private:
  std::vector<Touch> touches_;
  float wheel_ = 0.0f;
  bool multiTouch_ = false;
};

// Implemented by components that react to a tap on their node's 3-D shape.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick() = 0;
};

}  // namespace fw
