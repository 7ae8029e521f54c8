/*
 * Drives a horizontal scroll rect with simulated touches and checks where its content comes to
 * rest. Content 600 units wide in a view of 200 can travel from x = 0 down to 200 - 600 = -400,
 * and page n sits at x = -200 * n. The first tests cover paging, dragging, stretching, clamping
 * and coasting. The parameterized one leaves the content on its last page, changes the layout
 * around it and expects its right edge to meet the view's again.
 */
#include <tuple>

#include "platform/ui/ui_scroll_rect.h"
#include "ui_fixture.h"

namespace fw::test {
namespace {

// A 200-unit-wide horizontal view over three pages of its own width.
class ScrollTest : public UiFixture {
 protected:
  ScrollTest() {
    Node& view = box("View", nullptr, {0, 0}, {200, 200});
    scroll = &view.add<UiScrollRect>();
    scroll->vertical = false;
    Node& c = box("Content", &view, {0, 0}, {600, 200});
    content = c.get<UiRect>();
    scroll->content = content;
    for (int i = 0; i < 3; ++i) box("Page" + std::to_string(i), &c, {200.0f * float(i), 0}, {200, 200});
  }
  // Drags from x = 150 by `dx` units in `frames` equal steps, then lifts.
  void swipe(float dx, int frames) {
    down({150, 100});
    // Each position is worked out from the start, so -90 in 3 frames visits 120, 90 and 60, and
    // the finger lifts where the last move ended. The frame count sets the speed: 30 units a frame
    // for that flick against 5 in the slow paging cases.
    for (int i = 1; i <= frames; ++i) move({150 + dx * float(i) / float(frames), 100});
    up({150 + dx, 100});
  }
  float x() const { return content->anchoredPosition.x; }

  UiScrollRect* scroll = nullptr;
  UiRect* content = nullptr;
};

struct PageCase {
  const char* name;
  int startPage;
  float dx;
  int frames;
  int page;
};

TEST_F(ScrollTest, PagingSnapsToTheNearestPageOrFollowsAFlick) {
  const PageCase cases[] = {
      {"slow, past half a page", 0, -120, 24, 1},
      {"slow, short of half a page", 0, -40, 8, 0},
      {"flick", 0, -90, 3, 1},
      {"flick back", 1, 90, 3, 0},
      {"past the last page", 2, -150, 30, 2},
      {"slow, two pages", 0, -380, 76, 2},
  };
  scroll->paging = true;
  for (const PageCase& c : cases) {
    // The cases share one scroll rect, so each starts by jumping to its page without animation.
    scroll->setPage(c.startPage, false);
    EXPECT_FLOAT_EQ(x(), -200.0f * float(c.startPage)) << c.name;
    swipe(c.dx, c.frames);
    // The target page is already known at the lift, before the content has travelled there: a slow
    // drag to -380 is nearest to page 2 at -400.
    EXPECT_EQ(scroll->currentPage(), c.page) << c.name;
    idle(60);
    EXPECT_FLOAT_EQ(x(), -200.0f * float(c.page)) << c.name;
    EXPECT_EQ(scroll->currentPage(), c.page) << c.name;
  }
}

TEST_F(ScrollTest, TheContentFollowsTheFingerFromWhereTheTouchBegan) {
  scroll->inertia = false;
  down({150, 100});
  move({140, 100});  // 20 px: past the threshold
  // The whole 10 units count, including those moved before the drag was recognized.
  EXPECT_FLOAT_EQ(x(), -10.0f);
  move({100, 130});  // vertical movement is ignored
  EXPECT_FLOAT_EQ(x(), -50.0f);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
  up({100, 130});
  idle(30);
  EXPECT_FLOAT_EQ(x(), -50.0f);
}

TEST_F(ScrollTest, ElasticContentStretchesLessThanTheDragAndSpringsBack) {
  down({50, 100});
  move({150, 100});  // 100 units past the left edge
  EXPECT_GT(x(), 0.0f);
  EXPECT_LT(x(), 60.0f);
  up({150, 100});
  idle(120);
  EXPECT_NEAR(x(), 0.0f, 0.5f);
}

TEST_F(ScrollTest, ClampedContentStopsAtItsEdges) {
  scroll->movementType = ScrollMovement::Clamped;
  swipe(100, 10);
  EXPECT_FLOAT_EQ(x(), 0.0f);
  swipe(-900, 30);
  idle(120);
  EXPECT_FLOAT_EQ(x(), -400.0f);
}

TEST_F(ScrollTest, AFlickCoastsSlowsDownAndSettlesWithinTheEdges) {
  swipe(-90, 3);
  const float lifted = x();
  // One frame after the lift the content still moves left, and a frame later it is slower.
  idle();
  EXPECT_LT(x(), lifted);
  const float speed = std::abs(scroll->velocity().x);
  idle();
  EXPECT_LT(std::abs(scroll->velocity().x), speed);
  idle(600);
  // An exact zero: the coasting has to end, not just fade to a tiny speed.
  EXPECT_EQ(scroll->velocity().x, 0.0f);
  EXPECT_GE(x(), -400.5f);
  EXPECT_LE(x(), 0.0f);
}

// The layout changes under a scroll rect at rest on its last page, in a way that leaves its
// content short of the viewport's right edge: it must move back into the viewport.
enum class LayoutChange { ViewWidened, ContentShortened, ScreenTurned, LandscapePlacementAdded, ContentMovedUnderAnotherRect };

struct AtRestCase {
  const char* name;
  LayoutChange change;
  float settledX;
};

class ScrollAtRestTest : public ScrollTest,
                         public testing::WithParamInterface<std::tuple<AtRestCase, ScrollMovement>> {
 protected:
  void turnToLandscape() { *world.service<Screen>() = Screen{2000, 1000}; }
  // A placement for landscape screens twice as wide as the view's own.
  void addWideLandscapeRect() {
    UiLandscapeRect& l = scroll->node().add<UiLandscapeRect>();
    l.anchorMin = l.anchorMax = l.pivot = {0.0f, 0.0f};
    l.sizeDelta = {400, 200};
  }
  void apply(LayoutChange change) {
    Node& view = scroll->node();
    switch (change) {
      case LayoutChange::ViewWidened:
        view.get<UiRect>()->sizeDelta.x = 400;
        break;
      case LayoutChange::ContentShortened:
        content->sizeDelta.x = 500;
        break;
      case LayoutChange::ScreenTurned:
        // ScreenTurned and LandscapePlacementAdded take the same two steps in opposite order. The
        // idle frames between them let the layout settle, so that only the second step is left to
        // be noticed.
        addWideLandscapeRect();
        idle(10);
        turnToLandscape();
        break;
      case LayoutChange::LandscapePlacementAdded:
        turnToLandscape();
        idle(10);
        addWideLandscapeRect();
        break;
      case LayoutChange::ContentMovedUnderAnotherRect: {
        // Shifted starts at -300 in the view, so the content's right edge is at -300 + x + 600,
        // which meets the view's edge at 200 when x = -100.
        Node& shifted = box("Shifted", &view, {-300, 0}, {200, 200});
        idle(10);
        content->node().setParent(&shifted, false);
        break;
      }
    }
  }
};

TEST_P(ScrollAtRestTest, FollowsALayoutChange) {
  const auto& [c, movement] = GetParam();
  scroll->movementType = movement;
  scroll->setPage(2, false);
  idle(10);
  ASSERT_FLOAT_EQ(x(), -400.0f);
  apply(c.change);
  idle(120);
  EXPECT_NEAR(x(), c.settledX, 0.5f);
  EXPECT_EQ(scroll->velocity().x, 0.0f);
}

// Where the content keeps its parent, settledX is the view's width less the content's: 400 - 600 =
// -200 for the wider views, 200 - 500 = -300 for the shortened content.
const AtRestCase kAtRestCases[] = {
    {"ViewWidened", LayoutChange::ViewWidened, -200},
    {"ContentShortened", LayoutChange::ContentShortened, -300},
    {"ScreenTurned", LayoutChange::ScreenTurned, -200},
    {"LandscapePlacementAdded", LayoutChange::LandscapePlacementAdded, -200},
    {"ContentMovedUnderAnotherRect", LayoutChange::ContentMovedUnderAnotherRect, -100},
};

INSTANTIATE_TEST_SUITE_P(Changes, ScrollAtRestTest,
                         testing::Combine(testing::ValuesIn(kAtRestCases),
                                          testing::Values(ScrollMovement::Elastic, ScrollMovement::Clamped)),
                         [](const auto& info) {
                           // The movement is part of the name because every case runs with both,
                           // and gtest needs names that differ.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == ScrollMovement::Elastic ? "_Elastic" : "_Clamped");
                         });

}  // namespace
}  // namespace fw::test
