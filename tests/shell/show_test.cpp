#include <cmath>

#include "shell_fixture.h"
#include "shell/show_hint.h"

namespace fw::test {
namespace {

class ShowTest : public ShellFixture {
 protected:
  ShowTest() : ShellFixture("show") {}
  void SetUp() override {
    // The frame comes first so that Show has built its strip buttons before the mode opens.
    game.steps(1);
    menu->GoShow();
  }
  // Returns -1 for an empty cell; the index itself is not checked, so it must be 0 to 8.
  int cellOf(int i) { return show->InstalledPyro[size_t(i)] ? show->InstalledPyro[size_t(i)]->CellId : -1; }
};

TEST_F(ShowTest, StripButtonsPlaceLitItemsOnTheFirstFreeCell) {
  Node& strip = show->ScrollContent->node();
  ASSERT_EQ(strip.childCount(), templates.size());
  EXPECT_EQ(strip.child(4)->get<UiImage>()->picture, templates[4]->_sprite);
  strip.child(4)->get<UiButton>()->click();
  Pyrotechnics* item = show->InstalledPyro[0].get();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->activ);
  EXPECT_TRUE(item->ShowMode);
  // The template asks for auto-zoom, but a show item must not, and it gets no camera rig either.
  EXPECT_FALSE(item->AutoZoom);
  EXPECT_EQ(item->CellId, 0);
  EXPECT_EQ(item->node().parent(), &show->node());
  const glm::vec3 p = item->node().position();
  EXPECT_NEAR(p.x, -10.0f, 1e-5f);
  // Height of template 4, 0.5 + 4. The x and z around it are cell 0 of the grid, whose second
  // number is used as z.
  EXPECT_NEAR(p.y, 4.5f, 1e-5f);
  EXPECT_NEAR(p.z, -10.0f, 1e-5f);
  EXPECT_FALSE(item->CamContr);
  EXPECT_EQ(show->PyroCount, 1);
}

TEST_F(ShowTest, NineCellsThenTheStripIsOffUntilOneIsFreed) {
  // There are nine cells but eight templates, so the last round wraps to template 0.
  for (int i = 0; i < 9; ++i) show->InstallPyro(i % 8);
  EXPECT_EQ(show->PyroCount, 9);
  EXPECT_FALSE(show->ScrollContent->interactable);
  EXPECT_FALSE(show->ScrollContent->blocksRaycasts);
  show->InstallPyro(3);  // a tenth places nothing
  EXPECT_EQ(itemsInScene().size(), 9u);
  // The strip's buttons do not react while it is off.
  show->ScrollContent->node().child(0)->get<UiButton>()->click();
  EXPECT_EQ(itemsInScene().size(), 9u);

  // A tap on an item in a cell removes it instead of lighting anything.
  Ref<Pyrotechnics> tapped = show->InstalledPyro[6];
  tapped->onPointerClick();
  game.steps(1);
  EXPECT_FALSE(tapped);
  EXPECT_EQ(show->PyroCount, 8);
  EXPECT_TRUE(show->ScrollContent->interactable);
  show->InstallPyro(0);
  // Cell 6 was the only free one, so the new item must land there.
  EXPECT_EQ(cellOf(6), 6);
  EXPECT_EQ(show->PyroCount, 9);
}

TEST_F(ShowTest, LowestFreeCellIsFilledFirst) {
  for (int i = 0; i < 5; ++i) show->InstallPyro(0);
  show->DeletePyro(2);
  show->DeletePyro(2);  // freeing an empty cell changes nothing
  // Five placed and one removed leaves 4; counting the second call as well would give 3.
  EXPECT_EQ(show->PyroCount, 4);
  show->InstallPyro(1);
  EXPECT_EQ(cellOf(2), 2);
  EXPECT_EQ(show->InstalledPyro[2]->_height, 1.5f);
  show->InstallPyro(1);
  // Cells 0 to 4 are full again, so the next free one is 5.
  EXPECT_EQ(cellOf(5), 5);
}

TEST_F(ShowTest, DelayedCleanUpFreesTheCell) {
  show->InstallPyro(0);
  show->InstallPyro(0);
  Ref<Pyrotechnics> first = show->InstalledPyro[0];
  first->ShowDeleteWait(0.5f);
  // 0.5 s is 30 frames at 60 per second: the item still stands after 29 and is gone after 31.
  game.steps(29);
  EXPECT_TRUE(first);
  game.steps(2);
  EXPECT_FALSE(first);
  EXPECT_EQ(show->PyroCount, 1);
  EXPECT_FALSE(show->InstalledPyro[0]);
}

TEST_F(ShowTest, EndShowClearsEverythingAndResetsTheStrip) {
  for (int i = 0; i < 9; ++i) show->InstallPyro(0);
  // Moves the strip as scrolling would, so that the reset to zero can be seen.
  show->ScrollContent->node().setPosition({300, 0, 0});
  show->EndShow();
  game.steps(1);
  EXPECT_TRUE(itemsInScene().empty());
  EXPECT_EQ(show->PyroCount, 0);
  EXPECT_TRUE(show->ScrollContent->interactable);
  EXPECT_EQ(show->ScrollContent->node().position(), glm::vec3(0.0f));
  show->EndShow();  // with nothing placed: only resets the strip
  EXPECT_EQ(show->PyroCount, 0);
}

TEST_F(ShowTest, RemovingOneItemSweepsTheLeftoversOfAll) {
  show->InstallPyro(0);
  show->InstallPyro(1);
  Node& fromOther = game.world.createNode("sparkOfItem1");
  fromOther.setTag("Exp");
  Ref<Node> leftover(&fromOther);
  // The sweep goes by tag, not by owner: removing item 0 also takes the spark named after item 1,
  // while item 1 itself stays.
  show->DeletePyro(0);
  game.steps(1);
  EXPECT_FALSE(leftover);
  EXPECT_TRUE(show->InstalledPyro[1]);
}

// The hint tells how to place and take away items while the field is empty and for a few real
// seconds after an item first stands there, paused or not; once gone it stays away while items
// stand, and an empty field brings it back.
TEST_F(ShowTest, TheHintGoesAFewSecondsAfterTheFirstItemStands) {
  Node& hint = game.world.createNode("Hint", showPanel);
  ShowHint& h = showPanel->add<ShowHint>();
  h.show = show;
  h.hint = &hint;
  auto shownAfter = [&](double seconds) {
    game.steps(int(std::lround(seconds * 60.0)));
    return hint.activeSelf();
  };
  EXPECT_TRUE(shownAfter(10.0)) << "an empty field";
  show->InstallPyro(0);
  EXPECT_TRUE(shownAfter(ShowHint::kStaySeconds - 0.2));
  EXPECT_FALSE(shownAfter(0.4));
  show->InstallPyro(1);
  EXPECT_FALSE(shownAfter(1.0)) << "a second item";
  show->DeletePyro(0);
  show->DeletePyro(1);
  EXPECT_TRUE(shownAfter(0.1)) << "the field emptied";
  game.world.clock().setTimeScale(0.0);  // paused: the hint goes on real time
  show->InstallPyro(2);
  EXPECT_TRUE(shownAfter(ShowHint::kStaySeconds - 0.2));
  EXPECT_FALSE(shownAfter(0.4));
  show->EndShow();
  EXPECT_TRUE(shownAfter(0.1)) << "the show ended";
}

}  // namespace
}  // namespace fw::test
