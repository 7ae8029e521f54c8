#pragma once
// A headless UI world: a 1000 x 2000 pixel screen, a canvas whose reference resolution is half
// that (two pixels per canvas unit), touch input and the event system. Touch helpers run one
// frame each.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/screen.h"
#include "platform/input/touch_input.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"

namespace fw::test {

// Writes every pointer event it hears into a shared log as "<node>:<event>".
class EventLog : public Component,
                 public UiPointerDownHandler,
                 public UiPointerUpHandler,
                 public UiClickHandler,
                 public UiPointerEnterHandler,
                 public UiPointerExitHandler {
  FW_COMPONENT(EventLog)
 public:
  std::vector<std::string>* log = nullptr;
  PointerEvent last;
  void onPointerDown(const PointerEvent& e) override { note("down", e); }
  void onPointerUp(const PointerEvent& e) override { note("up", e); }
  void onUiClick(const PointerEvent& e) override { note("click", e); }
  void onPointerEnter(const PointerEvent& e) override { note("enter", e); }
  void onPointerExit(const PointerEvent& e) override { note("exit", e); }

 protected:
  void note(const char* what, const PointerEvent& e) {
    last = e;
    if (log) log->push_back(node().name() + ":" + what);
  }
};
inline void EventLog::reflect(TypeBuilder<EventLog>& t) { t.base<Component>(); }

// Also hears drags and drops.
class DragLog : public EventLog, public UiBeginDragHandler, public UiDragHandler, public UiEndDragHandler, public UiDropHandler {
  FW_COMPONENT(DragLog)
 public:
  void onBeginDrag(const PointerEvent& e) override { note("begin", e); }
  void onDrag(const PointerEvent& e) override { note("drag", e); }
  void onEndDrag(const PointerEvent& e) override { note("end", e); }
  void onDrop(const PointerEvent& e) override { note("drop", e); }
};
inline void DragLog::reflect(TypeBuilder<DragLog>& t) { t.base<EventLog>(); }

class UiFixture : public testing::Test {
 protected:
  UiFixture() {
    world.clock().setFixedFrameTime(1.0 / 60.0);
    world.setService(std::make_shared<Screen>(Screen{1000, 2000}));
    world.setService(std::make_shared<TouchInput>());
    events = &UiEventSystem::install(world);
    canvasNode = &world.createNode("Canvas");
    canvas = &canvasNode->add<UiCanvas>();
    canvas->referenceResolution = {500.0f, 1000.0f};
  }

  // A rectangle of `size` canvas units with its bottom-left corner at `pos`, measured from the
  // bottom left of its parent, carrying an image.
  Node& box(const std::string& name, Node* parent, glm::vec2 pos, glm::vec2 size) {
    Node& n = world.createNode(name, parent ? parent : canvasNode);
    UiRect& r = n.add<UiRect>();
    r.anchorMin = r.anchorMax = {0.0f, 0.0f};
    r.pivot = {0.0f, 0.0f};
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    n.add<UiImage>();
    return n;
  }
  template <class T = EventLog>
  T& logOn(Node& n) {
    T& l = n.add<T>();
    l.log = &log;
    return l;
  }
  // Canvas units to screen pixels (origin top left).
  static glm::vec2 px(glm::vec2 canvasPoint) { return {canvasPoint.x * 2.0f, 2000.0f - canvasPoint.y * 2.0f}; }

  void frame(std::vector<Touch> touches) {
    world.service<TouchInput>()->setTouches(std::move(touches));
    world.step();
  }
  void down(glm::vec2 at, int id = 0) { frame({{id, TouchPhase::Began, px(at), {0, 0}}}); }
  void move(glm::vec2 to, int id = 0) { frame({{id, TouchPhase::Moved, px(to), {0, 0}}}); }
  void hold(glm::vec2 at, int frames, int id = 0) {
    for (int i = 0; i < frames; ++i) frame({{id, TouchPhase::Stationary, px(at), {0, 0}}});
  }
  void up(glm::vec2 at, int id = 0) { frame({{id, TouchPhase::Ended, px(at), {0, 0}}}); }
  void idle(int frames = 1) {
    for (int i = 0; i < frames; ++i) frame({});
  }
  TouchInput& touch() { return *world.service<TouchInput>(); }

  World world;
  UiEventSystem* events = nullptr;
  Node* canvasNode = nullptr;
  UiCanvas* canvas = nullptr;
  std::vector<std::string> log;
};

}  // namespace fw::test
