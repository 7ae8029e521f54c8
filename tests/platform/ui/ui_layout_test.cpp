#include <cmath>

#include "platform/ui/ui_layout.h"
#include "ui_fixture.h"

namespace fw::test {
namespace {

struct ScaleCase {
  glm::vec2 screen;
  float match;
  float scale;
};

TEST(UiCanvasScale, BlendsWidthAndHeightFitInLogSpace) {
  const ScaleCase cases[] = {
      {{1080, 1920}, 0.0f, 1.0f},  // the reference itself
      {{540, 1920}, 0.0f, 0.5f},   // fit width
      {{540, 1920}, 1.0f, 1.0f},   // fit height
      {{540, 1920}, 0.5f, std::sqrt(0.5f)},  // geometric mean of the two
      {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
      {{1080, 960}, 2.0f, 0.5f},  // match is held to [0, 1]
  };
  World w;
  UiCanvas& c = w.createNode("Canvas").add<UiCanvas>();
  c.referenceResolution = {1080, 1920};
  for (const ScaleCase& k : cases) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFactor(k.screen), k.scale, 1e-5f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
    // Canvas and screen points map back and forth, y flipped.
    const glm::vec2 p = c.screenToCanvas({10, 20}, k.screen);
    EXPECT_NEAR(p.y, (k.screen.y - 20) / k.scale, 1e-3f);
    const glm::vec2 back = c.canvasToScreen(p, k.screen);
    EXPECT_NEAR(back.x, 10.0f, 1e-3f);
    EXPECT_NEAR(back.y, 20.0f, 1e-3f);
  }
}

class UiLayout : public UiFixture {};

TEST_F(UiLayout, RectanglesPlaceByAnchorsPivotAndSizeOnTheScaledScreen) {
  // A panel stretched over the top half, inset 10 units; a 40 x 20 child centred on its
  // panel's top-right corner.
  Node& panel = world.createNode("Panel", canvasNode);
  UiRect& pr = panel.add<UiRect>();
  pr.anchorMin = {0.0f, 0.5f};
  pr.anchorMax = {1.0f, 1.0f};
  pr.sizeDelta = {-20.0f, -20.0f};
  Node& child = world.createNode("Child", &panel);
  UiRect& cr = child.add<UiRect>();
  cr.anchorMin = cr.anchorMax = {1.0f, 1.0f};
  cr.sizeDelta = {40.0f, 20.0f};
  // A plain node in between passes the panel's rectangle on.
  Node& plain = world.createNode("Plain", &panel);
  Node& grandChild = world.createNode("Grand", &plain);
  UiRect& gr = grandChild.add<UiRect>();
  gr.anchorMin = {0.0f, 0.0f};
  gr.anchorMax = {1.0f, 1.0f};
  gr.sizeDelta = {0.0f, 0.0f};

  EXPECT_EQ(pr.canvasRect({500, 1000}), glm::vec4(10, 510, 490, 990));
  EXPECT_EQ(cr.canvasRect({500, 1000}), glm::vec4(470, 980, 510, 1000));
  EXPECT_EQ(gr.canvasRect({500, 1000}), pr.canvasRect({500, 1000}));

  const std::vector<UiElement> elements = layoutUi(world, {1000, 2000});
  ASSERT_EQ(elements.size(), 5u);  // canvas, panel, child, plain, grand child: tree order
  EXPECT_EQ(elements[1].node, &panel);
  EXPECT_EQ(elements[2].node, &child);
  EXPECT_EQ(elements[4].node, &grandChild);
  // Two pixels per unit, y down from the top.
  EXPECT_EQ(elements[2].screenMin, glm::vec2(940, 0));
  EXPECT_EQ(elements[2].screenMax, glm::vec2(1020, 40));
  EXPECT_EQ(elements[4].screenMin, glm::vec2(20, 20));
  EXPECT_EQ(elements[4].screenMax, glm::vec2(980, 980));
}

TEST_F(UiLayout, InactiveBranchesAndTreesWithoutACanvasAreLeftOut) {
  Node& shown = box("Shown", nullptr, {0, 0}, {10, 10});
  Node& hidden = box("Hidden", nullptr, {0, 0}, {10, 10});
  box("UnderHidden", &hidden, {0, 0}, {10, 10});
  hidden.setActive(false);
  world.createNode("Loose").add<UiRect>();
  const std::vector<UiElement> elements = layoutUi(world, {1000, 2000});
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[1].node, &shown);
}

TEST_F(UiLayout, GroupsMultiplyAlphaAndCombineTouchCatching) {
  Node& outer = box("Outer", nullptr, {0, 0}, {100, 100});
  UiGroup& og = outer.add<UiGroup>();
  og.alpha = 0.5f;
  Node& inner = box("Inner", &outer, {0, 0}, {50, 50});
  UiGroup& ig = inner.add<UiGroup>();
  ig.alpha = 0.5f;
  ig.blocksRaycasts = false;
  Node& leaf = box("Leaf", &inner, {0, 0}, {10, 10});
  const std::vector<UiElement> elements = layoutUi(world, {1000, 2000});
  ASSERT_EQ(elements.back().node, &leaf);
  EXPECT_FLOAT_EQ(elements.back().alpha, 0.25f);
  EXPECT_FALSE(elements.back().raycasts);
  EXPECT_TRUE(elements[1].raycasts);
  EXPECT_FLOAT_EQ(UiGroup::combinedAlpha(leaf), 0.25f);
}

}  // namespace
}  // namespace fw::test
