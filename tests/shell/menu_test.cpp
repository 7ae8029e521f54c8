/*
 * Exercises the menu on the fixture's catalog: placing an item, switching panels, the stored
 * auto-zoom setting, the camera framing of items and of the show, and the sub-menus. Most tests
 * step the game once, then call the menu's methods and read the results from the camera rig, the
 * panels and the preferences. An item is placed with CreatePyro or a button click, reached through
 * PyroObj and left with GoMenu.
 */
#include "shell_fixture.h"

namespace fw::test {
namespace {

class MenuTest : public ShellFixture {
 protected:
  MenuTest() : ShellFixture("menu") {}
};

TEST_F(MenuTest, BuildsSixButtonsPerPageThatPlaceTheirEntry) {
  game.steps(1);
  Node* page0 = content->child(0);
  Node* page1 = content->child(1);
  ASSERT_EQ(page0->childCount(), 6u);
  EXPECT_EQ(page1->childCount(), 2u);  // a short catalog leaves the last page part empty
  EXPECT_EQ(page0->child(3)->get<UiRect>()->anchoredPosition, glm::vec2(300.0f, 50.0f));
  // Entry 7 is 6 * 1 + 1, the second button of the second page, so the click below has to carry an
  // index counted across pages.
  EXPECT_EQ(page1->child(1)->get<UiImage>()->picture, templates[7]->_sprite);
  page1->child(1)->get<UiButton>()->click();
  Pyrotechnics* placed = menu->PyroObj.get();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->_height, 7.5f);
  EXPECT_NEAR(placed->node().position().y, 7.5f, 1e-5f);
  EXPECT_EQ(placed->node().parent(), nullptr);
}

TEST_F(MenuTest, CreatePyroFramesTheItemAndSwitchesToTheGamePanel) {
  game.steps(1);
  menu->CreatePyro(2);
  Pyrotechnics* item = menu->PyroObj.get();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->CamContr.get(), rig);
  EXPECT_TRUE(item->AutoZoom);
  EXPECT_FALSE(menuPanel->activeSelf());
  EXPECT_TRUE(gamePanel->activeSelf());
  EXPECT_TRUE(rig->Enabled);
  EXPECT_EQ(rig->TargetLupa, 0);
  EXPECT_FLOAT_EQ(rig->AngleStart, 22.0f);
  EXPECT_FLOAT_EQ(rig->AngleClampMin, 10.0f);
  EXPECT_FLOAT_EQ(rig->AngleClampMax, 75.0f);
  EXPECT_FLOAT_EQ(rig->ZoomStart, -12.0f);
  EXPECT_FLOAT_EQ(rig->CameraY, 2.5f);
  EXPECT_NEAR(rig->node().position().y, 2.5f, 1e-5f);
  EXPECT_FLOAT_EQ(rig->MainCamera ? rig->MainCamera->localPosition().z : rig->node().child(0)->localPosition().z,
                  -12.0f);
  EXPECT_FALSE(item->activ);
}

TEST_F(MenuTest, AutoZoomSettingLivesInThePreferences) {
  struct Case {
    bool stored;
    int value;
    bool expected;
  };
  // No stored value means on; a stored value means on only when it is exactly 1, so 7 reads as
  // off.
  const Case cases[] = {{false, 0, true}, {true, 1, true}, {true, 0, false}, {true, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.value);
    game.prefs().deleteKey("AZ");
    if (c.stored) game.prefs().setInt("AZ", c.value);
    // Set to true beforehand, so the cases that expect off pass only if start() reads the key.
    menu->AutoZoom = true;
    menu->start();
    EXPECT_EQ(menu->AutoZoom, c.expected);
    EXPECT_EQ(autoZoomImage->picture, c.expected ? azOn : azOff);
  }
}

TEST_F(MenuTest, ToggleFlipsPictureAndStoredValueAndSurvivesARestart) {
  game.steps(1);
  menu->AutoZoomEvent();
  EXPECT_FALSE(menu->AutoZoom);
  EXPECT_EQ(autoZoomImage->picture, azOff);
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(game.prefs().getInt("AZ", -1), 0);
  game.reopenPrefs();
  EXPECT_EQ(game.prefs().getInt("AZ", -1), 0);
  // With auto-zoom off, a placed item never asks for it, whatever its template says.
  menu->CreatePyro(0);
  EXPECT_FALSE(menu->PyroObj->AutoZoom);
  EXPECT_TRUE(templates[0]->AutoZoom);
  menu->AutoZoomEvent();
  EXPECT_TRUE(menu->AutoZoom);
  EXPECT_EQ(autoZoomImage->picture, azOn);
  EXPECT_EQ(game.prefs().getInt("AZ", -1), 1);
}

TEST_F(MenuTest, ToggleActsOnTheItemInPlayAndEveryButtonShowsIt) {
  UiImage& constructorButton = game.world.createNode("ConstructorAutoZoom").add<UiImage>();
  // Added before the first step, which then has to give this button its picture too.
  menu->OtherAutoZoomButtons.push_back(&constructorButton);
  game.steps(1);
  EXPECT_EQ(constructorButton.picture, azOn);
  menu->CreatePyro(0);
  Pyrotechnics* item = menu->PyroObj.get();
  ASSERT_TRUE(item->AutoZoom);
  // Switched off while the item stands: it must not zoom out any more.
  menu->AutoZoomEvent();
  EXPECT_FALSE(item->AutoZoom);
  EXPECT_EQ(constructorButton.picture, azOff);
  // Back on: the item's own wish returns.
  menu->AutoZoomEvent();
  EXPECT_TRUE(item->AutoZoom);
  EXPECT_EQ(constructorButton.picture, azOn);
  // An item that never wanted to zoom stays so.
  menu->GoMenu(false);
  templates[1]->AutoZoom = false;
  menu->CreatePyro(1);
  menu->AutoZoomEvent();
  menu->AutoZoomEvent();
  // Two toggles put the menu back to on, yet the item stays off: its flag needs both the menu's
  // setting and its template's wish.
  EXPECT_FALSE(menu->PyroObj->AutoZoom);
}

TEST_F(MenuTest, ReturningDestroysTheItemAndItsLeftoversAndCountsForAds) {
  game.steps(1);
  menu->CreatePyro(1);
  Node& spark = game.world.createNode("spark");
  spark.setTag("Exp");
  Node& keep = game.world.createNode("keep");
  // Refs are used because they read as empty once their target is destroyed, where a plain
  // reference such as spark would be left dangling.
  Ref<Node> sparkRef(&spark), keepRef(&keep);
  Ref<Pyrotechnics> item = menu->PyroObj;
  game.steps(1);
  menu->GoMenu(false);
  game.steps(1);
  EXPECT_FALSE(item);
  EXPECT_FALSE(sparkRef);
  EXPECT_TRUE(keepRef);
  EXPECT_TRUE(menuPanel->activeSelf());
  EXPECT_FALSE(gamePanel->activeSelf());
  EXPECT_FALSE(rig->Enabled);
  EXPECT_EQ(ads->AdsCount, 1);
  menu->GoShow();
  menu->GoMenu(true);
  menu->GoMenu(true);
  // After three returns in all the count is back at 0 and AdsDue stands at 1.
  EXPECT_EQ(ads->AdsCount, 0);
  EXPECT_EQ(ads->AdsDue, 1);
}

TEST_F(MenuTest, ShowFramingIsFixed) {
  game.steps(1);
  menu->GoShow();
  EXPECT_TRUE(showPanel->activeSelf());
  EXPECT_FALSE(menuPanel->activeSelf());
  EXPECT_EQ(rig->TargetLupa, 1);
  EXPECT_TRUE(rig->Enabled);
  EXPECT_TRUE(rig->CamFarMode);
  EXPECT_FLOAT_EQ(rig->ZoomStart, -105.0f);
  EXPECT_FLOAT_EQ(rig->CameraY, 10.0f);
  EXPECT_FLOAT_EQ(rig->FarZoomStart, -110.0f);
  EXPECT_FLOAT_EQ(rig->FarAngleStart, 352.0f);
}

// Upright, the show is seen level from 105 units; a wider screen comes in until the bursts'
// height sets the limit and looks up a little, the eye always 10 units above the ground, and its
// far view looks up a little less. Turning the screen while the show is open frames it for the
// new shape, once a zoom under way is done.
TEST_F(MenuTest, ShowFramingFollowsTheScreenShape) {
  struct Case {
    int width, height;
    float distance, pitch, farPitch;
  };
  // The distance shrinks as the screen widens against its height: 105 * (1080 / 1920) / (1000 /
  // 1600) = 94.5. A square screen would come to about 59, so the limit of 82 holds instead. The
  // pitches follow the distance: 94.5 is 10.5 of the 23 units from 105 to 82, which gives -5 *
  // 10.5 / 23 = -2.28, and 352 + 3 * 10.5 / 23 = 353.37 for the far view.
  const Case cases[] = {{1080, 1920, 105.0f, 0.0f, 352.0f}, {1000, 1600, 94.5f, -2.28f, 353.37f},
                        {1920, 1080, 82.0f, -5.0f, 355.0f}, {1080, 1080, 82.0f, -5.0f, 355.0f}};
  Screen& screen = *game.world.service<Screen>();
  game.steps(1);
  auto expectFramedFor = [&](const Case& c) {
    EXPECT_NEAR(-rig->ZoomStart, c.distance, 0.1f);
    EXPECT_NEAR(rig->AngleStart, c.pitch, 0.1f);
    // The lower clamp goes down with the start angle, since one left at 0 would shut out a start
    // of -5.
    EXPECT_NEAR(rig->AngleClampMin, c.pitch, 0.1f);
    EXPECT_NEAR(rig->MainCamera->position().y, 10.0f, 1e-3f) << "eye height";
    EXPECT_NEAR(rig->FarAngleStart, c.farPitch, 0.1f);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    screen = {c.width, c.height};
    menu->GoShow();
    expectFramedFor(c);
    menu->GoMenu(true);
  }
  screen = {1080, 1920};
  menu->GoShow();
  game.steps(1);
  screen = {1920, 1080};
  game.steps(1);
  expectFramedFor(cases[2]);
  rig->ZoomButton();  // to the far view: the turn back waits for it
  game.steps(2);
  screen = {1080, 1920};
  game.steps(1);
  // Shows that the turn came in the middle of the move; if the move were over by now, the waiting
  // would go untested.
  EXPECT_TRUE(rig->FarMove);
  game.steps(60);
  expectFramedFor(cases[0]);
  EXPECT_FALSE(rig->FarCondtn);
}

TEST_F(MenuTest, SubMenus) {
  struct Case {
    int i;
    bool main, single, mrt;
  };
  // Index 5 opens no sub-menu, but the main menu is hidden all the same.
  const Case open[] = {{0, false, true, false}, {1, false, false, true}, {5, false, false, false}};
  for (const Case& c : open) {
    SCOPED_TRACE(c.i);
    mainMenu->setActive(true);
    singleMenu->setActive(false);
    mrtMenu->setActive(false);
    menu->GoSubMenu(c.i);
    EXPECT_EQ(mainMenu->activeSelf(), c.main);
    EXPECT_EQ(singleMenu->activeSelf(), c.single);
    EXPECT_EQ(mrtMenu->activeSelf(), c.mrt);
    menu->GoMainMenu(c.i);
    EXPECT_TRUE(mainMenu->activeSelf());
    EXPECT_FALSE(singleMenu->activeSelf());
    EXPECT_FALSE(mrtMenu->activeSelf());
  }
  singleMenu->setActive(true);
  // Index 9 leaves an open sub-menu as it is, where 0 and 1 above close theirs.
  menu->GoMainMenu(9);
  EXPECT_TRUE(singleMenu->activeSelf());
}

}  // namespace
}  // namespace fw::test
