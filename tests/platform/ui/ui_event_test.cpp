/*
 * Plays touches into a headless UI and checks which nodes hear which pointer events, and in what
 * order. A test places boxes in canvas units, hangs an EventLog or DragLog on those it watches,
 * then presses, moves and lifts, with one world step per touch helper. The listeners append to one
 * shared log, so a single comparison also fixes the order between nodes. Hit tests ask the event
 * system directly and need no frame.
 */
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_scroll_rect.h"
#include "platform/ui/ui_text.h"
#include "ui_fixture.h"

namespace fw::test {
namespace {

using Log = std::vector<std::string>;

class UiEvents : public UiFixture {};

TEST_F(UiEvents, ATapDeliversEnterDownUpClickExitToTheFirstNodeUpTheTreeThatListens) {
  // The icon is what the touch hits; the button node above it hears the events.
  Node& button = box("Button", nullptr, {100, 100}, {100, 50});
  logOn(button);
  // Offsets count from the parent's corner, so the icon covers 110 to 130 on both axes and the
  // touch at 115 lands inside it.
  Node& icon = box("Icon", &button, {10, 10}, {20, 20});
  down({115, 115});
  EXPECT_EQ(log, (Log{"Button:enter", "Button:down"}));
  up({115, 115});
  EXPECT_EQ(log, (Log{"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit"}));
  EXPECT_EQ(button.get<EventLog>()->last.hovered.get(), &icon);
}

// Enter and exit follow the finger, while up goes back to the node that took the press. There is
// no click because the press was on A and the lift is over B.
TEST_F(UiEvents, ATouchLiftedOutsideThePressedNodeGetsUpButNoClick) {
  Node& a = box("A", nullptr, {0, 0}, {100, 100});
  Node& b = box("B", nullptr, {200, 0}, {100, 100});
  logOn(a);
  logOn(b);
  down({50, 50});
  move({250, 50});
  up({250, 50});
  EXPECT_EQ(log, (Log{"A:enter", "A:down", "A:exit", "B:enter", "A:up", "B:exit"}));
}

TEST_F(UiEvents, TheTopmostTargetWinsAndNonTargetsLetTouchesThrough) {
  Node& back = box("Back", nullptr, {0, 0}, {100, 100});
  Node& front = box("Front", nullptr, {0, 0}, {100, 100});
  logOn(back);
  logOn(front);
  EXPECT_EQ(events->hitTest(world, px({50, 50})), &front);
  front.get<UiImage>()->raycastTarget = false;
  EXPECT_EQ(events->hitTest(world, px({50, 50})), &back);
  // Labels let touches through unless asked to catch them.
  Node& label = world.createNode("Label", canvasNode);
  label.add<UiRect>().sizeDelta = {1000, 1000};
  UiText& text = label.add<UiText>();
  EXPECT_EQ(events->hitTest(world, px({50, 50})), &back);
  text.raycastTarget = true;
  EXPECT_EQ(events->hitTest(world, px({50, 50})), &label);
  label.setActive(false);
  EXPECT_EQ(events->hitTest(world, px({50, 50})), &back);
  EXPECT_EQ(events->hitTest(world, px({150, 50})), nullptr);
}

// hit is the name of the node expected at the shared point. Leaf needs both enclosing groups to
// catch touches; one refusal is enough to reach Behind.
struct GroupCase {
  const char* name;
  bool outerBlocks;
  bool innerBlocks;
  const char* hit;
};

TEST_F(UiEvents, PanelGroupsThatDoNotCatchTouchesPassThemToWhatIsBehind) {
  const GroupCase cases[] = {
      {"both catch", true, true, "Leaf"},
      {"inner lets through", true, false, "Behind"},
      {"outer lets through", false, true, "Behind"},
      {"neither", false, false, "Behind"},
  };
  box("Behind", nullptr, {0, 0}, {100, 100});
  Node& outer = box("Outer", nullptr, {0, 0}, {100, 100});
  // The panels' own images are switched off as targets, so the answer depends on the groups alone.
  outer.get<UiImage>()->raycastTarget = false;
  UiGroup& og = outer.add<UiGroup>();
  Node& inner = box("Inner", &outer, {0, 0}, {100, 100});
  inner.get<UiImage>()->raycastTarget = false;
  UiGroup& ig = inner.add<UiGroup>();
  box("Leaf", &inner, {0, 0}, {100, 100});
  for (const GroupCase& c : cases) {
    // The cases share one tree, so both flags are written every time; a leftover value would
    // decide the next case.
    og.blocksRaycasts = c.outerBlocks;
    ig.blocksRaycasts = c.innerBlocks;
    Node* hit = events->hitTest(world, px({50, 50}));
    ASSERT_NE(hit, nullptr) << c.name;
    EXPECT_EQ(hit->name(), c.hit) << c.name;
  }
}

TEST_F(UiEvents, AnswersOverUiAndHoldsThePressedControlAsSelection) {
  Node& b = box("Button", nullptr, {0, 0}, {100, 100});
  b.setTag("UI");
  UiButton& button = b.add<UiButton>();
  int clicks = 0;
  button.addListener([&] { ++clicks; });

  down({50, 50});
  EXPECT_TRUE(touch().overUi(0));
  EXPECT_EQ(touch().selectedUi(), &b);
  up({50, 50});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(touch().selectedUi(), &b);  // the selection outlives the touch

  // A touch on the 3-D view is not over UI and clears the selection.
  down({300, 300}, 1);
  EXPECT_FALSE(touch().overUi(1));
  // The selection is not kept per finger: finger 1 clears what finger 0 selected.
  EXPECT_EQ(touch().selectedUi(), nullptr);
  up({300, 300}, 1);

  // Inside a group that is not interactable the button still catches the touch, but neither
  // takes the selection nor clicks.
  b.add<UiGroup>().interactable = false;
  down({50, 50});
  EXPECT_TRUE(touch().overUi(0));
  EXPECT_EQ(touch().selectedUi(), nullptr);
  up({50, 50});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, ThePressedLookFollowsThePress) {
  Node& b = box("Button", nullptr, {0, 0}, {100, 100});
  UiButton& button = b.add<UiButton>();
  auto normal = std::make_shared<Picture>(Picture{"n", "n"});
  auto pressed = std::make_shared<Picture>(Picture{"p", "p"});
  button.normalPicture = normal;
  button.pressedPicture = pressed;
  UiImage& img = *b.get<UiImage>();
  down({50, 50});
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(img.picture, pressed);
  // Ten frames of 1/60 s make about 0.17 s, longer than the fade, so the tint has reached its end
  // value.
  hold({50, 50}, 10);  // the tint fades in over 0.1 s
  EXPECT_NEAR(img.fadeTint().r, button.pressedColor.r, 1e-5f);
  up({50, 50});
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(img.picture, normal);
  idle(10);
  EXPECT_NEAR(img.fadeTint().r, 1.0f, 1e-5f);
}

struct DragCase {
  const char* name;
  glm::vec2 path;  // moved to, then back to the press point
  bool wasDragged;
};

// The finger is back at the press point when it lifts, so the final distance is zero in every case
// and the flag has to remember the detour. One canvas unit is two pixels: x = 52 is 4 px away and
// stays a tap, x = 65 is 30 px away and counts as a drag.
TEST_F(UiEvents, ClickCarriesWhetherTheTouchWanderedPastTheThreshold) {
  const DragCase cases[] = {
      {"still", {50, 50}, false},
      {"jitter of 4 px", {52, 50}, false},
      {"out 30 px and back", {65, 50}, true},
  };
  Node& n = box("Button", nullptr, {0, 0}, {100, 100});
  EventLog& l = logOn(n);
  for (const DragCase& c : cases) {
    log.clear();
    down({50, 50});
    move(c.path);
    move({50, 50});
    up({50, 50});
    ASSERT_EQ(log.back(), "Button:exit") << c.name;
    EXPECT_EQ(log[log.size() - 2], "Button:click") << c.name;
    EXPECT_EQ(l.last.wasDragged, c.wasDragged) << c.name;
  }
}

TEST_F(UiEvents, ADropReachesTheNodeUnderTheTouchBeforeTheDraggedNodeHearsDragEnd) {
  Node& a = box("A", nullptr, {0, 0}, {100, 100});
  Node& b = box("B", nullptr, {200, 0}, {100, 100});
  logOn<DragLog>(a);
  logOn<DragLog>(b);
  down({50, 50});
  move({52, 50});  // within the threshold: no drag yet
  EXPECT_EQ(log, (Log{"A:enter", "A:down"}));
  // This one move yields four events: the hover passes from A to B, then A, which holds the press,
  // gets begin and its first drag in the same frame.
  move({250, 50});
  move({260, 50});
  up({260, 50});
  EXPECT_EQ(log, (Log{"A:enter", "A:down", "A:exit", "B:enter", "A:begin", "A:drag", "A:drag", "A:up", "B:drop",
                      "A:end", "B:exit"}));
  const PointerEvent& drop = b.get<DragLog>()->last;
  EXPECT_EQ(drop.dragged.get(), &a);
  EXPECT_TRUE(drop.wasDragged);
}

// With no node under (300, 300) the drop is left out, yet A still hears end after up, matching its
// begin.
TEST_F(UiEvents, ADragThatEndsOverNothingDropsNowhere) {
  Node& a = box("A", nullptr, {0, 0}, {100, 100});
  logOn<DragLog>(a);
  down({50, 50});
  move({300, 300});
  up({300, 300});
  EXPECT_EQ(log, (Log{"A:enter", "A:down", "A:exit", "A:begin", "A:drag", "A:up", "A:end"}));
}

TEST_F(UiEvents, ADragStartedOnAButtonInAScrollViewScrollsAndCancelsTheClick) {
  Node& view = box("View", nullptr, {0, 0}, {200, 200});
  UiScrollRect& scroll = view.add<UiScrollRect>();
  scroll.vertical = false;
  // Without edges or coasting the content moves exactly as far as the finger, which makes the
  // offset below exact.
  scroll.movementType = ScrollMovement::Unrestricted;
  scroll.inertia = false;
  Node& content = box("Content", &view, {0, 0}, {600, 200});
  scroll.content = content.get<UiRect>();
  Node& b = box("Button", &content, {50, 50}, {100, 100});
  logOn(b);
  UiButton& button = b.add<UiButton>();
  int clicks = 0;
  button.addListener([&] { ++clicks; });

  down({100, 100});
  EXPECT_TRUE(button.pressed());
  move({60, 100});
  EXPECT_FALSE(button.pressed());
  // The finger went from 100 to 60, so the content shifts by -40 and the button now spans 10 to
  // 110. The finger is still over it, so the click is lost to the scroll and not to leaving the
  // node. The later tap at 40 lands on the shifted button.
  EXPECT_EQ(content.get<UiRect>()->anchoredPosition.x, -40.0f);
  up({60, 100});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log, (Log{"Button:enter", "Button:down", "Button:up", "Button:exit"}));

  // A plain tap on the same button still clicks.
  down({40, 100});
  up({40, 100});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, TwoFingersAreTrackedApartAndAVanishedFingerIsCancelled) {
  Node& a = box("A", nullptr, {0, 0}, {100, 100});
  Node& b = box("B", nullptr, {200, 0}, {100, 100});
  logOn(a);
  logOn(b);
  // Both touches go into one list because each frame replaces the whole set; two separate down
  // calls would make the first finger vanish.
  frame({{0, TouchPhase::Began, px({50, 50}), {}}, {1, TouchPhase::Began, px({250, 50}), {}}});
  EXPECT_TRUE(touch().overUi(0));
  EXPECT_TRUE(touch().overUi(1));
  frame({{0, TouchPhase::Stationary, px({50, 50}), {}}, {1, TouchPhase::Ended, px({250, 50}), {}}});
  EXPECT_EQ(log, (Log{"A:enter", "A:down", "B:enter", "B:down", "B:up", "B:click", "B:exit"}));
  log.clear();
  idle();  // finger 0 is gone without an end: up and exit, no click
  EXPECT_EQ(log, (Log{"A:up", "A:exit"}));
}

}  // namespace
}  // namespace fw::test
