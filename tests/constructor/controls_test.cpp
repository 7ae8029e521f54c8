/*
 * Drives the charge buttons and the held step buttons by calling their event handlers directly,
 * with hand-made pointer events in place of touches. The fixture opens a screen for each test, and
 * the results are read from its shared state: the charge table, the ghost that follows a drag, and
 * the slide. A drag runs as begin, move, drop on the target and end on the source; without the
 * drop nothing is copied, and the end parks the ghost. Step buttons measure time, so their tests
 * advance the world frame by frame between press and release.
 */
#include "constructor/time_button.h"
#include "constructor/zarad_button1.h"
#include "screen_fixture.h"

namespace fw::test {
namespace {

// Counts the steps a time button raises, by the per-frame step on which each came.
class StepCounter : public Component {
  FW_COMPONENT(StepCounter)
 public:
  // Frame numbers rather than counts, so a test can check when a step came as well as how many
  // there were.
  std::vector<uint64_t> ones, tens;
  void One() { ones.push_back(world().clock().frameCount()); }
  void Ten() { tens.push_back(world().clock().frameCount()); }
};
// The button events find their handlers by the component and method names given as strings, so
// these names must match the ones passed to AddOne.add and AddTen.add.
void StepCounter::reflect(TypeBuilder<StepCounter>& t) {
  t.base<Component>();
  t.method("One", &StepCounter::One);
  t.method("Ten", &StepCounter::Ten);
}

// Pixels count down from the top and canvas units up from the bottom: (100, 200) becomes (100,
// 1720) on the canvas.
PointerEvent pointerAt(glm::vec2 px, bool dragged = false) {
  PointerEvent e;
  e.position = px;
  e.canvasPosition = {px.x, 1920.0f - px.y};  // the test screen is 1080 x 1920, one unit a pixel
  e.wasDragged = dragged;
  return e;
}

class ControlsTest : public ScreenFixture {
 protected:
  ControlsTest() : ScreenFixture("controls"), s(open()) {}

  // A whole drag of charge `from` that ends over charge `to` (or over nothing).
  void dragCharge(int from, std::optional<int> to) {
    ZaradButton& src = *s.buttons[size_t(from)];
    src.onBeginDrag(pointerAt({100.0f, 200.0f}, true));
    src.onDrag(pointerAt({140.0f, 260.0f}, true));
    // The target hears of the drop before the source hears that the drag ended, the order in which
    // the handlers have to run for a copy.
    if (to) s.buttons[size_t(*to)]->onDrop(pointerAt({140.0f, 260.0f}, true));
    src.onEndDrag(pointerAt({140.0f, 260.0f}, true));
  }

  ConstructorScreen& s;
};

TEST_F(ControlsTest, DroppingAChargeCopiesEverythingButTheStartDelay) {
  const ChargeTable before = s.create->ZaradsArray;
  ZaradButton& src = *s.buttons[2];
  src.onBeginDrag(pointerAt({100.0f, 200.0f}, true));
  // The ghost follows the finger and wears the dragged charge's look.
  EXPECT_EQ(s.ghostCopy->Id, 2);
  // Anchored positions count from the canvas centre at (540, 960), so this finger puts the ghost
  // at (-440, 760).
  EXPECT_EQ(s.ghostCopy->RT->anchoredPosition, glm::vec2(100.0f - 540.0f, 1720.0f - 960.0f));
  EXPECT_EQ(s.ghostCopy->Eff1->picture, src.Eff1->picture);
  EXPECT_EQ(s.ghostCopy->Eff2->color, src.Eff2->color);
  src.onDrag(pointerAt({150.0f, 300.0f}, true));
  EXPECT_EQ(s.ghostCopy->RT->anchoredPosition, glm::vec2(150.0f - 540.0f, 1620.0f - 960.0f));
  s.buttons[7]->onDrop(pointerAt({150.0f, 300.0f}, true));
  src.onEndDrag(pointerAt({150.0f, 300.0f}, true));
  for (size_t c = 0; c < 5; ++c) EXPECT_EQ(s.create->ZaradsArray[7][c], before[2][c]) << c;
  EXPECT_EQ(s.create->ZaradsArray[7][5], before[7][5]);
  EXPECT_EQ(s.create->ZaradsArray[2], before[2]);
  // Column 0 picks the effect picture and column 3 the second colour, so the target is redrawn
  // from the values it has just received.
  EXPECT_EQ(s.buttons[7]->Eff1->picture, s.create->Effects[size_t(before[2][0])]);
  EXPECT_EQ(s.buttons[7]->Eff2->color, s.create->Colors[size_t(before[2][3])]);
  EXPECT_EQ(s.buttons[2]->Eff1->picture, s.create->Effects[size_t(before[2][0])]);
  EXPECT_EQ(s.ghostCopy->RT->anchoredPosition, glm::vec2(-1000.0f, 1000.0f));
}

TEST_F(ControlsTest, DropsOntoItselfOrOntoNothingChangeNothing) {
  const ChargeTable before = s.create->ZaradsArray;
  // Cleared by hand, so that the redraw after the drop shows even though the table stays the same.
  s.buttons[4]->Eff1->picture = nullptr;
  dragCharge(4, 4);
  EXPECT_EQ(s.create->ZaradsArray, before);
  EXPECT_EQ(s.buttons[4]->Eff1->picture, s.create->Effects[4]);  // redrawn all the same
  dragCharge(1, std::nullopt);
  EXPECT_EQ(s.create->ZaradsArray, before);
  EXPECT_EQ(s.ghostCopy->RT->anchoredPosition, glm::vec2(-1000.0f, 1000.0f));
}

TEST_F(ControlsTest, ChargeButtonsIgnoreEverythingDuringASlide) {
  const ChargeTable before = s.create->ZaradsArray;
  // Starts a slide. No frame is stepped afterwards, so it is still under way for every call below.
  s.create->SetSave();
  // Put at its parking place by hand, so any move made by the ignored drag would show.
  s.ghostCopy->RT->anchoredPosition = {-1000.0f, 1000.0f};
  dragCharge(0, 9);
  s.buttons[3]->onUiClick(pointerAt({0, 0}));
  EXPECT_EQ(s.create->ZaradsArray, before);
  EXPECT_EQ(s.ghostCopy->RT->anchoredPosition, glm::vec2(-1000.0f, 1000.0f));
  EXPECT_EQ(s.create->Active, 0);
  EXPECT_EQ(s.create->TargetPos.x, 900.0f);  // still heading for the preset panel
}

TEST_F(ControlsTest, OnlyAnUndraggedTapOpensTheCharge) {
  // The same tap twice, first marked as dragged: that one must not start the slide.
  s.buttons[6]->onUiClick(pointerAt({10, 10}, true));
  EXPECT_FALSE(s.create->Move);
  s.buttons[6]->onUiClick(pointerAt({10, 10}));
  EXPECT_TRUE(s.create->Move);
  EXPECT_EQ(s.create->SelectId, 6);
}

TEST_F(ControlsTest, AHeldStepButtonRepeatsEveryQuarterSecond) {
  // At 30 frames a second a quarter second is 7.5 frames. The repeats are expected nine frames
  // apart, so 30 steps hold three of them and a fourth would come only at 36.
  game.world.clock().setFixedFrameTime(1.0 / 30.0);
  Node& n = game.world.createNode("Step");
  TimeButton& button = n.add<TimeButton>();
  StepCounter& counter = n.add<StepCounter>();
  button.AddOne.add(n, "StepCounter", "One");
  button.AddTen.add(n, "StepCounter", "Ten");
  game.steps(1);
  const uint64_t pressed = game.frame();
  button.onPointerDown({});
  game.steps(30);
  button.onPointerUp({});
  ASSERT_EQ(counter.tens.size(), 3u);
  // The n-th per-frame step after the press runs in frame pressed + n.
  EXPECT_EQ(counter.tens[0] - pressed, 9u);
  EXPECT_EQ(counter.tens[1] - pressed, 18u);
  EXPECT_EQ(counter.tens[2] - pressed, 27u);
  // Releasing after a repeat adds no single step.
  EXPECT_TRUE(counter.ones.empty());
  // A two-frame tap steps once, on release.
  button.onPointerDown({});
  game.steps(2);
  button.onPointerUp({});
  EXPECT_EQ(counter.ones.size(), 1u);
  EXPECT_EQ(counter.tens.size(), 3u);
  EXPECT_FALSE(button.D);
}

TEST_F(ControlsTest, TheStepButtonsDriveTheOpenCharge) {
  Node& n = game.world.createNode("StartInStep");
  TimeButton& button = n.add<TimeButton>();
  // The last argument is the amount handed to ChangeStartIn: 1 for a tap, 10 for each repeat while
  // held.
  button.AddOne.add(s.create->node(), "Create", "ChangeStartIn", 1);
  button.AddTen.add(s.create->node(), "Create", "ChangeStartIn", 10);
  s.create->SetZarad(1);  // start delay 15
  // Press and release with no frame between them make a tap: the delay goes from 15 to 16, shown
  // in tenths as 1.6.
  button.onPointerDown({});
  button.onPointerUp({});
  EXPECT_EQ(s.create->ZaradsArray[1][5], 16);
  EXPECT_EQ(s.create->StartInText->text, "1.6");
  button.onPointerDown({});
  game.steps(17);  // at 60 frames a second a repeat comes on the 16th step after the press
  button.onPointerUp({});
  // One repeat of ten takes 16 to 26; the release adds nothing more.
  EXPECT_EQ(s.create->ZaradsArray[1][5], 26);
}

TEST_F(ControlsTest, TheSimpleChargeButtonSwitchesOffAndStopsCatchingTouches) {
  Node& n = game.world.createNode("Plain");
  n.add<UiImage>();
  ZaradButton1& b = n.add<ZaradButton1>();
  b.Id = 3;
  // Only Id, Create and Eff1 are set by hand; the button finds its image and the ghost by itself
  // during the first step.
  b.Create = s.create;
  b.Eff1 = &game.world.createNode("E1", &n).add<UiImage>();
  game.steps(1);
  EXPECT_EQ(b.Img.get(), n.get<UiImage>());
  EXPECT_EQ(b.ZC.get(), s.ghostCopy);
  EXPECT_EQ(b.Eff1->picture, s.create->Effects[3]);
  // EnabledF is a toggle: this call switches off and the next one back on, and the image's raycast
  // flag follows.
  b.EnabledF();
  EXPECT_FALSE(b.Enabled);
  EXPECT_FALSE(b.Img->raycastTarget);
  game.steps(6);
  // Six frames after switching off, the tint has come down to half.
  EXPECT_NEAR(b.Img->fadeTint().r, 0.5f, 1e-5f);
  b.EnabledF();
  EXPECT_TRUE(b.Enabled);
  EXPECT_TRUE(b.Img->raycastTarget);
  // Its drags park the ghost elsewhere and copy like the other charge buttons.
  b.onBeginDrag(pointerAt({5, 5}, true));
  s.buttons[8]->onDrop(pointerAt({5, 5}, true));
  b.onEndDrag(pointerAt({5, 5}, true));
  // This kind of button parks the ghost at x = -500, where the others use -1000.
  EXPECT_EQ(s.ghostCopy->RT->anchoredPosition, glm::vec2(-500.0f, 1000.0f));
  EXPECT_EQ(s.create->ZaradsArray[8][0], builtInProgram(0)[3][0]);
}

}  // namespace
}  // namespace fw::test
