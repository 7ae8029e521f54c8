#pragma once
// What the UI event system tells components about a touch. A component takes part by deriving
// from the interfaces it cares about; the event system looks for them on the node under the
// touch and then on its parents, and delivers to every component of the first node that has
// one.
#include <glm/glm.hpp>

#include "platform/scene/object.h"

namespace fw {

class Node;

struct PointerEvent {
  int fingerId = 0;
  glm::vec2 position{0.0f};       // screen pixels, origin top left
  glm::vec2 delta{0.0f};          // pixels moved since the last frame
  glm::vec2 pressPosition{0.0f};  // where the touch began, pixels
  glm::vec2 canvasPosition{0.0f};  // `position` in the units of the touched canvas (origin bottom left)
  glm::vec2 canvasDelta{0.0f};     // `delta` in canvas units (y up)
  glm::vec2 canvasPressPosition{0.0f};
  float canvasScale = 1.0f;        // pixels per canvas unit
  // True once the touch has moved farther than the drag threshold from where it began.
  bool wasDragged = false;
  Ref<Node> hovered;    // the UI node under the touch now, if any
  Ref<Node> pressed;    // the node that took the press
  Ref<Node> dragged;    // the node that took the drag
};

class UiPointerDownHandler {
 public:
  virtual ~UiPointerDownHandler() = default;
  virtual void onPointerDown(const PointerEvent& e) = 0;
};

// Sent to the node that took the press, wherever the touch is when it lifts.
class UiPointerUpHandler {
 public:
  virtual ~UiPointerUpHandler() = default;
  virtual void onPointerUp(const PointerEvent& e) = 0;
};

// A touch that lifted over the node it pressed, unless a drag elsewhere took it over.
class UiClickHandler {
 public:
  virtual ~UiClickHandler() = default;
  virtual void onUiClick(const PointerEvent& e) = 0;
};

class UiPointerEnterHandler {
 public:
  virtual ~UiPointerEnterHandler() = default;
  virtual void onPointerEnter(const PointerEvent& e) = 0;
};

class UiPointerExitHandler {
 public:
  virtual ~UiPointerExitHandler() = default;
  virtual void onPointerExit(const PointerEvent& e) = 0;
};

// A node receives drag events only if it implements UiDragHandler; begin and end are optional.
class UiBeginDragHandler {
 public:
  virtual ~UiBeginDragHandler() = default;
  virtual void onBeginDrag(const PointerEvent& e) = 0;
};

class UiDragHandler {
 public:
  virtual ~UiDragHandler() = default;
  virtual void onDrag(const PointerEvent& e) = 0;
};

class UiEndDragHandler {
 public:
  virtual ~UiEndDragHandler() = default;
  virtual void onEndDrag(const PointerEvent& e) = 0;
};

// Sent to the node under the touch when a drag ends, before the dragged node's drag end.
class UiDropHandler {
 public:
  virtual ~UiDropHandler() = default;
  virtual void onDrop(const PointerEvent& e) = 0;
};

}  // namespace fw
