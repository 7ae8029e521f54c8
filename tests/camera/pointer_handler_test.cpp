/*
 * Drives PointerHandler with simulated touches and checks what reaches subscribers of its static
 * events. The fixture builds a world with a screen, touch service, event system and canvas;
 * element() adds a handler, and tap() sets touches and steps the world. Listeners append to one
 * log that the tests read. The events are class-wide and outlive a fixture, so they must be
 * emptied between tests.
 */
#include "camera/pointer_handler.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/screen.h"
#include "platform/input/touch_input.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"

namespace fw::test {
namespace {

using Log = std::vector<std::string>;

// Relays on 100 x 100 elements of a canvas as large as the screen, driven by real touches; a
// listener on every class-wide event writes "<event> <object id>/<type id>".
class PointerRelay : public testing::Test {
 protected:
  PointerRelay() {
    world.clock().setFixedFrameTime(1.0 / 60.0);
    world.setService(std::make_shared<Screen>(Screen{1000, 1000}));
    world.setService(std::make_shared<TouchInput>());
    UiEventSystem::install(world);
    canvas = &world.createNode("Canvas");
    canvas->add<UiCanvas>().referenceResolution = {1000, 1000};
    const std::pair<PointerHandlerEvent*, const char*> events[] = {
        {&PointerHandler::OnClick, "click"}, {&PointerHandler::OnEnter, "enter"}, {&PointerHandler::OnDown, "down"},
        {&PointerHandler::OnUp, "up"},       {&PointerHandler::OnExit, "exit"}};
    for (const auto& [event, name] : events) {
      // The lambda captures this, so it must not stay subscribed once the fixture is gone; the
      // destructor sees to that.
      auto cb = PointerHandlerEvent::callback([this, name = std::string(name)](PointerHandler& h) {
        log.push_back(name + " " + std::to_string(h.ObjectId()) + "/" + std::to_string(h.GetObjectTypeId()));
      });
      event->subscribe(cb);
      listeners.push_back(cb);
    }
  }
  ~PointerRelay() override {
    // Clearing removes whatever a test itself subscribed too, including lambdas that refer to its
    // local variables.
    for (PointerHandlerEvent* e : {&PointerHandler::OnClick, &PointerHandler::OnEnter, &PointerHandler::OnDown,
                                   &PointerHandler::OnUp, &PointerHandler::OnExit})
      e->clear();
  }
  // An element at column `slot` (x from 100 slot), with a relay.
  PointerHandler& element(int slot) {
    Node& n = world.createNode("E" + std::to_string(slot), canvas);
    UiRect& r = n.add<UiRect>();
    // With anchors and pivot in one corner, anchoredPosition is the plain offset of that corner:
    // slot 1 covers x 100 to 200.
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {100.0f * float(slot), 0};
    n.add<UiImage>();
    return n.add<PointerHandler>();
  }
  void tap(int slot) {
    // The centre of the element: slot 1 gives (150, 950). Touch y runs opposite to canvas y, so
    // 950 of 1000 is 50 above the bottom edge.
    const glm::vec2 at(100.0f * float(slot) + 50.0f, 950.0f);
    world.service<TouchInput>()->setTouches({{0, TouchPhase::Began, at, {}}});
    // Press and release need a frame of their own, since setTouches replaces the list that the
    // step reads.
    world.step();
    world.service<TouchInput>()->setTouches({{0, TouchPhase::Ended, at, {}}});
    world.step();
  }

  World world;
  Node* canvas = nullptr;
  Log log;
  std::vector<PointerHandlerEvent::Callback> listeners;
};

TEST_F(PointerRelay, EveryElementReportsToTheSameListenersWithItsOwnIds) {
  PointerHandler& plain = element(0);
  PointerHandler& tagged = element(1);
  tagged._objectId = 7;
  tagged._objectTypeId = 3;
  tagged._selectableType = SelectableType::Image;
  tap(0);
  tap(1);
  EXPECT_EQ(log, (Log{"enter -1/1", "down -1/1", "up -1/1", "click -1/1", "exit -1/1", "enter 7/3", "down 7/3", "up 7/3",
                      "click 7/3", "exit 7/3"}));
  // The type is a setting of the handler, not derived from the node: this element has no button
  // and still answers Button.
  EXPECT_EQ(plain.GetSelectableType(), SelectableType::Button);
  EXPECT_EQ(tagged.GetSelectableType(), SelectableType::Image);
  EXPECT_EQ(plain.GetSelectable(), nullptr);
}

TEST_F(PointerRelay, OnlyTheControlsOwnInteractableFlagSilencesIt) {
  PointerHandler& relay = element(0);
  UiButton& button = relay.node().add<UiButton>();
  EXPECT_EQ(relay.GetSelectable(), &button);
  button.interactable = false;
  tap(0);
  // The log must still be empty here, because the later count of 5 is meant to cover the second
  // tap alone.
  EXPECT_TRUE(log.empty());
  // Interactable itself inside a group that is not: it still reports.
  button.interactable = true;
  relay.node().add<UiGroup>().interactable = false;
  tap(0);
  EXPECT_EQ(log.size(), 5u);
}

TEST_F(PointerRelay, WithoutAControlTheLookUpRepeatsUntilOneAppears) {
  PointerHandler& relay = element(0);
  tap(0);
  EXPECT_EQ(log.size(), 5u);
  // The first tap found no control. If that miss were remembered, this button would go unnoticed
  // and the second tap would report.
  relay.node().add<UiButton>().interactable = false;
  log.clear();
  tap(0);
  EXPECT_TRUE(log.empty());
}

TEST_F(PointerRelay, SubscriptionsCountAndARaiseCallsTheListAsItWas) {
  // Removes the fixture's own logging listeners, so the lists start empty.
  for (PointerHandlerEvent* e : {&PointerHandler::OnEnter, &PointerHandler::OnDown, &PointerHandler::OnUp,
                                 &PointerHandler::OnExit, &PointerHandler::OnClick})
    e->clear();
  EXPECT_TRUE(PointerHandler::OnClick.empty());
  element(0);
  tap(0);  // nobody listens: nothing happens

  int a = 0, b = 0;
  auto countA = PointerHandlerEvent::callback([&](PointerHandler&) { ++a; });
  PointerHandlerEvent::Callback countB;
  // Subscribes B during the raise: it hears only the next one.
  auto addB = PointerHandlerEvent::callback([&](PointerHandler&) {
    if (!countB) {
      // Being set, countB also stops addB from subscribing it again on later clicks.
      countB = PointerHandlerEvent::callback([&](PointerHandler&) { ++b; });
      PointerHandler::OnClick.subscribe(countB);
    }
  });
  PointerHandler::OnClick.subscribe(countA);
  PointerHandler::OnClick.subscribe(addB);
  PointerHandler::OnClick.subscribe(countA);
  // The list is A, addB, A: a becomes 2, and B joins at the end too late for this raise.
  tap(0);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 0);
  // One call removes one entry, leaving A, addB, B, so the next tap adds one to both counters.
  PointerHandler::OnClick.unsubscribe(countA);  // the last of the two
  tap(0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 1);
  PointerHandler::OnClick.unsubscribe(countA);
  PointerHandler::OnClick.unsubscribe(countA);  // no longer there: nothing changes
  tap(0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 2);
}

}  // namespace
}  // namespace fw::test
