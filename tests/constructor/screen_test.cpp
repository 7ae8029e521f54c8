/*
 * Exercises Create through the wired-up screen: where the panels sit, how the strip slides, how a
 * charge is edited and how built-in programs load. A typical test opens a screen, selects a charge
 * with SetZarad, edits it by method or widget, and compares the table with what the widgets show;
 * SetMain goes back to the strip. A charge row holds effect 1, colour 1, effect 2, colour 2,
 * lifetime and start time, the last two in tenths of a second. The closing tests need no screen,
 * as they check the program tables and the time format alone.
 */
#include <cstdint>

#include "platform/graphics/screen.h"
#include "screen_fixture.h"

namespace fw::test {
namespace {

class ScreenTest : public ScreenFixture {
 protected:
  ScreenTest() : ScreenFixture("screen") {}
};

TEST_F(ScreenTest, SidePanelsSitJustBeyondTheScreenEdges) {
  struct Case {
    int width;
    int zaradX;
  };
  // The expected offsets equal half the width, rounded down, plus 360: 1080 gives 540 + 360 = 900,
  // 1081 gives the same, and 1280 gives 640 + 360 = 1000.
  for (const Case c : {Case{1080, 900}, Case{1081, 900}, Case{1280, 1000}}) {
    SCOPED_TRACE(c.width);
    closeScreens();
    // The new size must be registered before open(), whose first frame lays out the panels.
    game.world.setService(std::make_shared<Screen>(Screen{c.width, 720}));
    ConstructorScreen& s = open();
    EXPECT_EQ(s.create->ZaradX, c.zaradX);
    EXPECT_EQ(s.create->SaveX, -c.zaradX);
    EXPECT_EQ(s.create->Zarad->anchoredPosition, glm::vec2(float(c.zaradX), 0.0f));
    EXPECT_EQ(s.create->Save->anchoredPosition, glm::vec2(float(-c.zaradX), 0.0f));
    // The fixture does not set CSH1 and CSH2, so this shows that Create took them from the sliders
    // itself.
    EXPECT_EQ(s.create->CSH1.get(), s.create->ColorSlider1->handleImage());
    EXPECT_EQ(s.create->CSH2.get(), s.create->ColorSlider2->handleImage());
  }
}

// A phone turned while the constructor is open: the side panels move to the new screen's edges,
// the one in view stays in view, and slides go to the new places.
TEST_F(ScreenTest, TurningTheScreenMovesTheSidePanelsToItsNewEdges) {
  // The test keeps its own pointer to the service, so assigning through it later changes the size
  // the world sees, as a turned phone would.
  auto screen = std::make_shared<Screen>(Screen{720, 1280});
  game.world.setService(screen);
  ConstructorScreen& s = open();
  EXPECT_EQ(s.create->ZaradX, 720);
  s.create->SetZarad(2);
  // 720 units at 50 a frame take 15 frames, so 20 are enough to land.
  game.steps(20);
  ASSERT_EQ(s.create->Main->anchoredPosition, glm::vec2(-720.0f, 0.0f));

  *screen = Screen{1280, 720};
  // A single frame is enough: the panels and the strip jump to the new places instead of sliding
  // there.
  game.steps(1);
  EXPECT_EQ(s.create->ZaradX, 1000);
  EXPECT_EQ(s.create->SaveX, -1000);
  EXPECT_EQ(s.create->Zarad->anchoredPosition, glm::vec2(1000.0f, 0.0f));
  EXPECT_EQ(s.create->Save->anchoredPosition, glm::vec2(-1000.0f, 0.0f));
  EXPECT_EQ(s.create->Main->anchoredPosition, glm::vec2(-1000.0f, 0.0f)) << "the charge panel stays in view";

  s.create->SetMain(2);
  game.steps(25);
  EXPECT_EQ(s.create->Main->anchoredPosition, glm::vec2(0.0f, 0.0f));
  // Turned back in the middle of a slide out to the presets: the slide ends on their new place.
  s.create->SetSave();
  // Five frames cover 250 of the 1000 units, so the turn comes while the strip is still moving.
  game.steps(5);
  *screen = Screen{720, 1280};
  game.steps(25);
  EXPECT_EQ(s.create->Main->anchoredPosition, glm::vec2(720.0f, 0.0f));
  EXPECT_FALSE(s.create->Move);
  EXPECT_EQ(s.create->Save->anchoredPosition, glm::vec2(-720.0f, 0.0f));
}

TEST_F(ScreenTest, TheStripSlidesOutLandsAndUnblocksOnlyTheStripUntilItSlidesBack) {
  ConstructorScreen& s = open();
  s.create->SetZarad(2);
  // Checked before any frame has run: SetZarad itself shows the panel and blocks the buttons, so a
  // second press cannot slip in ahead of the slide.
  EXPECT_TRUE(s.create->Zarad->node().activeSelf());
  EXPECT_FALSE(s.group->interactable);
  EXPECT_FALSE(s.back->interactable);
  EXPECT_FALSE(s.autoZoom->interactable);
  // 900 units at 50 a frame: on the panel after 18 frames, the slide ends on the 19th.
  game.steps(17);
  EXPECT_FLOAT_EQ(s.create->Main->anchoredPosition.x, -850.0f);
  s.buttons[5]->onUiClick({});  // the strip is blocked mid-slide
  EXPECT_EQ(s.create->SelectId, 2);
  game.steps(1);
  EXPECT_EQ(s.create->Main->anchoredPosition, glm::vec2(-900.0f, 0.0f));
  EXPECT_TRUE(s.create->Move);
  EXPECT_FALSE(s.group->interactable);
  game.steps(1);
  EXPECT_FALSE(s.create->Move);
  EXPECT_TRUE(s.group->interactable);
  EXPECT_FALSE(s.back->interactable);  // still blocked while the side panel is open
  EXPECT_TRUE(s.create->Zarad->node().activeSelf());

  // The side panel is still partly in view during the way back, so it stays active until the frame
  // that clears Move, the 19th.
  s.create->SetMain(2);
  game.steps(18);
  EXPECT_TRUE(s.create->Move);
  EXPECT_TRUE(s.create->Zarad->node().activeSelf());
  game.steps(1);
  EXPECT_FALSE(s.create->Move);
  EXPECT_FALSE(s.create->Zarad->node().activeSelf());
  EXPECT_TRUE(s.group->interactable);
  EXPECT_TRUE(s.back->interactable);
  EXPECT_TRUE(s.autoZoom->interactable);

  // The presets lie to the left, at -900, so the strip moves the opposite way and ends at +900.
  s.create->SetSave();
  game.steps(19);
  EXPECT_EQ(s.create->Main->anchoredPosition, glm::vec2(900.0f, 0.0f));
  EXPECT_TRUE(s.create->Save->node().activeSelf());
  s.create->SetMain(1);
  game.steps(19);
  EXPECT_FALSE(s.create->Save->node().activeSelf());
  EXPECT_TRUE(s.back->interactable);
}

TEST_F(ScreenTest, OpeningAChargeShowsItsValuesAndLeavesTheRowAsItWas) {
  ConstructorScreen& s = open();
  s.create->LoadPresets(3);
  s.create->SetZarad(5);  // 3, 5, 8, 5, 20, 30
  EXPECT_EQ(s.create->SelectId, 5);
  EXPECT_EQ(s.create->ZaradS->picture, s.create->Effects[3]);
  EXPECT_EQ(s.create->ZaradS->color, s.create->Colors[5]);
  EXPECT_EQ(s.create->ZaradS2->picture, s.create->Effects[8]);
  EXPECT_EQ(s.create->ZaradS2->color, s.create->Colors[5]);
  EXPECT_EQ(s.create->LifeTimeText->text, "2.0");
  EXPECT_EQ(s.create->StartInText->text, "3.0");
  EXPECT_EQ(s.create->Eff1, 3);
  EXPECT_EQ(s.create->Eff2, 8);
  // Buttons 0 to 4 set the first effect and 5 to 8 the second, so one of each group is selected
  // for a charge.
  EXPECT_TRUE(s.effectButtons[3]->Select);
  EXPECT_TRUE(s.effectButtons[8]->Select);
  EXPECT_FALSE(s.effectButtons[0]->Select);
  EXPECT_FLOAT_EQ(s.create->ColorSlider1->value, 5.0f);
  EXPECT_EQ(s.create->CSH1->color, s.create->Colors[5]);
  EXPECT_EQ(s.create->CSH2->color, s.create->Colors[5]);
  // Opening a charge positions the sliders, whose handlers write colours into the table. Comparing
  // the whole table shows that this left no trace in it.
  EXPECT_EQ(s.create->ZaradsArray, builtInProgram(3));
}

TEST_F(ScreenTest, TimesStepWithinTheirBounds) {
  ConstructorScreen& s = open();
  struct Case {
    bool startIn;
    int before, step, after;
    const char* shown;
  };
  // Start times are held to 10 to 999 and lifetimes to 10 to 30: 995 + 10 would be 1005 and
  // becomes 999, 12 - 5 would be 7 and becomes 10. At the integer limits a plain int addition
  // would overflow before it could be clamped, which is undefined behaviour.
  const Case cases[] = {
      {true, 995, 10, 999, "99.9"}, {true, 15, -10, 10, "1.0"}, {true, 500, 1, 501, "50.1"},
      {false, 30, 1, 30, "3.0"},    {false, 12, -5, 10, "1.0"}, {false, 25, 10, 30, "3.0"},
      // Values from a preset file may sit at the ends of the integer range.
      {true, INT32_MAX, 10, 999, "99.9"},  {true, INT32_MAX - 5, 10, 999, "99.9"},
      {true, INT32_MIN, -10, 10, "1.0"},   {true, INT32_MIN + 3, -10, 10, "1.0"},
      {false, INT32_MAX, 1, 30, "3.0"},    {false, INT32_MIN, -1, 10, "1.0"},
  };
  s.create->SetZarad(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startIn << " " << c.before << " " << c.step);
    const int column = c.startIn ? 5 : 4;
    s.create->ZaradsArray[4][size_t(column)] = c.before;
    if (c.startIn)
      s.create->ChangeStartIn(c.step);
    else
      s.create->ChangeLifeTime(c.step);
    EXPECT_EQ(s.create->ZaradsArray[4][size_t(column)], c.after);
    EXPECT_EQ((c.startIn ? s.create->StartInText : s.create->LifeTimeText)->text, c.shown);
  }
  // The row next to the edited one still holds its built-in values, so the steps touched the open
  // charge alone.
  EXPECT_EQ(s.create->ZaradsArray[3], builtInProgram(0)[3]);
}

TEST_F(ScreenTest, EffectRowsActAsRadioButtons) {
  ConstructorScreen& s = open();
  s.create->SetZarad(0);  // 0, 0, 6, 1
  s.effectButtons[3]->onPointerDown({});
  EXPECT_EQ(s.create->ZaradsArray[0][0], 3);
  EXPECT_EQ(s.create->Eff1, 3);
  EXPECT_TRUE(s.effectButtons[3]->Select);
  EXPECT_FALSE(s.effectButtons[0]->Select);
  EXPECT_EQ(s.create->ZaradS->picture, s.create->Effects[3]);
  EXPECT_EQ(s.create->ZaradS->color, s.create->Colors[0]);
  // Pressing the selected button again raises nothing.
  s.create->ZaradsArray[0][0] = 1;
  s.effectButtons[3]->onPointerDown({});
  // The 1 was written behind the button's back; it would have turned into 3 had the press called
  // ChangeEffect.
  EXPECT_EQ(s.create->ZaradsArray[0][0], 1);
  // Button 7 belongs to the second group, so it takes the place of 6 in column 2. Column 1, a
  // colour, stays 0.
  s.effectButtons[7]->onPointerDown({});
  EXPECT_EQ(s.create->ZaradsArray[0][2], 7);
  EXPECT_FALSE(s.effectButtons[6]->Select);
  EXPECT_EQ(s.create->ZaradsArray[0][1], 0);
  // The darkening fades in over a tenth of a second and leaves the alpha alone.
  game.steps(10);
  // Ten frames are a sixth of a second, past the end of the fade: the selected button rests at
  // half brightness and the released one is back at full.
  EXPECT_NEAR(s.effectButtons[7]->Img->fadeTint().r, 0.5f, 1e-5f);
  EXPECT_NEAR(s.effectButtons[6]->Img->fadeTint().r, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(s.effectButtons[7]->Img->fadeTint().a, 1.0f);
}

TEST_F(ScreenTest, ColourSlidersWriteThePaletteIndex) {
  ConstructorScreen& s = open();
  s.create->SetZarad(6);
  s.create->ColorSlider1->setValue(8.0f);
  s.create->ColorSlider2->setValue(2.0f);
  // Columns 1 and 3 hold the colours, each written by its own slider.
  EXPECT_EQ(s.create->ZaradsArray[6][1], 8);
  EXPECT_EQ(s.create->ZaradsArray[6][3], 2);
  EXPECT_EQ(s.create->CSH1->color, s.create->Colors[8]);
  EXPECT_EQ(s.create->ZaradS->color, s.create->Colors[8]);
  EXPECT_EQ(s.create->ZaradS2->color, s.create->Colors[2]);
  // A slider that reaches past the palette is held to its last entry.
  s.create->Colors.resize(5);
  s.create->ColorSlider1->setValue(9.0f);
  EXPECT_EQ(s.create->ZaradsArray[6][1], 4);
}

TEST_F(ScreenTest, OpeningAChargeKeepsColourIndicesBeyondThePaletteUntilTheUserMovesTheSlider) {
  ConstructorScreen& s = open();
  struct Case {
    int32_t color1, color2;
  };
  // Past the palette (10 entries) and past the sliders' range (0 to 9), from a preset file.
  const Case cases[] = {{12, 40}, {-1, -7}, {INT32_MAX, INT32_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.color1 << " " << c.color2);
    s.create->ZaradsArray[2][1] = c.color1;
    s.create->ZaradsArray[2][3] = c.color2;
    s.create->SetZarad(2);
    // A slider can show at most 9, so if its handler ran unchecked while the charge opens, a
    // stored 12 would be overwritten by 9.
    EXPECT_EQ(s.create->ZaradsArray[2][1], c.color1);
    EXPECT_EQ(s.create->ZaradsArray[2][3], c.color2);
    EXPECT_EQ(s.create->CSH1->color, glm::vec4(1.0f));  // no palette entry: white
    s.create->SetMain(2);
    // The slide back needs 19 frames at most; 40 bring the strip to rest before the next case
    // opens a charge.
    game.steps(40);
    EXPECT_EQ(s.create->ZaradsArray[2][1], c.color1);
  }
  // The user's own move of a slider writes a palette index.
  s.create->SetZarad(2);
  s.create->ColorSlider2->setValue(3.0f);
  EXPECT_EQ(s.create->ZaradsArray[2][3], 3);
  // Moving the second slider writes its own column, so the first colour keeps the value from the
  // last case.
  EXPECT_EQ(s.create->ZaradsArray[2][1], INT32_MAX);
}

TEST_F(ScreenTest, GoingBackFromAChargeRedrawsOnlyThatCharge) {
  ConstructorScreen& s = open();
  s.create->SetZarad(2);
  s.create->ChangeEffect(4);
  s.create->ZaradsArray[5][0] = 4;  // not the open charge: its button keeps its picture
  game.steps(19);
  s.create->SetMain(2);
  // The redraw is done by SetMain itself, as no frame has run since the call.
  EXPECT_EQ(s.buttons[2]->Eff1->picture, s.create->Effects[4]);
  EXPECT_EQ(s.buttons[5]->Eff1->picture, s.create->Effects[0]);
  // Going back also releases the effect buttons, so the next charge to open starts with a clear
  // selection.
  EXPECT_FALSE(s.effectButtons[4]->Select);
  EXPECT_FALSE(s.effectButtons[6]->Select);
}

TEST_F(ScreenTest, HelpAndMagazineSwitches) {
  ConstructorScreen& s = open();
  s.create->Help();
  EXPECT_TRUE(s.create->HelpScreen->activeSelf());
  s.create->Help();
  EXPECT_FALSE(s.create->HelpScreen->activeSelf());
  s.create->ChangeMrt(true);
  EXPECT_TRUE(s.create->MrtV);
  // The button of the magazine in use is disabled, leaving the other one to switch back: true
  // disables the second and shows picture 1.
  EXPECT_FALSE(s.create->Mrt2Button->interactable);
  EXPECT_TRUE(s.create->Mrt1Button->interactable);
  EXPECT_EQ(s.create->MrtImage->picture, s.create->MrtSprite[1]);
  s.create->ChangeMrt(false);
  EXPECT_FALSE(s.create->MrtV);
  EXPECT_FALSE(s.create->Mrt1Button->interactable);
  EXPECT_EQ(s.create->MrtImage->picture, s.create->MrtSprite[0]);
}

TEST_F(ScreenTest, BuiltInProgramsReplaceTheTable) {
  ConstructorScreen& s = open();
  EXPECT_EQ(s.create->ZaradsArray, builtInProgram(0));
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    s.create->LoadPresets(f);
    EXPECT_EQ(s.create->ZaradsArray, builtInProgram(f));
    // Button 9 is the last in the list, so its picture shows that the redraw went through to the
    // end.
    EXPECT_EQ(s.buttons[9]->Eff2->picture, s.create->Effects[size_t(builtInProgram(f)[9][2])]);
  }
  // Editing the loaded program leaves the built-in one alone.
  s.create->SetZarad(0);
  s.create->ChangeStartIn(50);
  // Program 3 was loaded last, and its charge 0 starts at 20. The edit raises the screen's copy to
  // 70, while the built-in table must still say 20.
  EXPECT_EQ(builtInProgram(3)[0][5], 20);
  // An unknown program only redraws.
  s.buttons[1]->Eff1->picture = nullptr;
  const ChargeTable before = s.create->ZaradsArray;
  s.create->LoadPresets(4);
  EXPECT_EQ(s.create->ZaradsArray, before);
  // The picture was cleared beforehand, so its return proves that the buttons were redrawn
  // although the table did not change.
  EXPECT_EQ(s.buttons[1]->Eff1->picture, s.create->Effects[size_t(before[1][0])]);
  EXPECT_FALSE(std::filesystem::exists(presetPath()));
}

TEST(ChargeProgramTest, ProgramsHoldTheirTabledCharges) {
  // Program 0: a shot every half second from 1.0 s, lifetimes rising by 0.2 s from 1.0 s.
  for (size_t r = 0; r < 10; ++r) {
    // For the last charge, r = 9, this gives a start of 10 + 45 = 55 and a lifetime of 10 + 18 =
    // 28, as in the row listed below.
    EXPECT_EQ(builtInProgram(0)[r][5], int(10 + 5 * r));
    EXPECT_EQ(builtInProgram(0)[r][4], int(10 + 2 * r));
  }
  struct Case {
    int program;
    size_t charge;
    ChargeRow row;
  };
  // The last case asks for program 7, outside the four that exist, and gets program 0's charge 4:
  // lifetime 10 + 8 = 18, start 10 + 20 = 30. LoadPresets differs, as it keeps the current table
  // for an unknown number.
  const Case cases[] = {
      {0, 0, {0, 0, 6, 1, 10, 10}}, {0, 9, {4, 9, 6, 0, 28, 55}}, {1, 2, {4, 2, 5, 1, 20, 18}},
      {1, 7, {0, 1, 6, 1, 22, 30}}, {2, 5, {0, 2, 5, 0, 14, 41}}, {2, 7, {4, 9, 5, 8, 25, 35}},
      {3, 2, {2, 9, 8, 0, 15, 10}}, {3, 9, {3, 5, 8, 9, 20, 43}}, {7, 4, {4, 4, 6, 5, 18, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.program << "/" << c.charge);
    EXPECT_EQ(builtInProgram(c.program)[c.charge], c.row);
  }
}

TEST(ChargeProgramTest, TenthsPrintAsSecondsWithOneDecimal) {
  // The case -5 guards the sign: integer division gives -5 / 10 = 0, so a text built from quotient
  // and remainder alone would lose the minus or put it after the point.
  const std::pair<int, const char*> cases[] = {{0, "0.0"}, {5, "0.5"},   {7, "0.7"},   {10, "1.0"},
                                               {28, "2.8"}, {123, "12.3"}, {999, "99.9"}, {-5, "-0.5"}};
  for (const auto& [tenths, text] : cases) EXPECT_EQ(Create::IntToSting(tenths), text) << tenths;
}

}  // namespace
}  // namespace fw::test
