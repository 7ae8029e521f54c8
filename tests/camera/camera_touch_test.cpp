#include <cmath>
#include <limits>

#include "rig_fixture.h"

namespace fw::test {
namespace {

class CameraTouch : public RigFixture {
 protected:
  CameraTouch() : RigFixture(Screen{1000, 2000}) {}
  void SetUp() override {
    game.steps(1);
    nearFraming();
    rig->Enabled = true;
  }
  // One frame with the given touches.
  void frame(std::vector<Touch> touches) {
    game.touch().setTouches(std::move(touches));
    game.steps(1);
  }
  // Drags one finger by `by` pixels over `seconds` in equal steps at `fps`, leaving it down.
  // Returns the yaw turned meanwhile (unwrapped).
  float dragAt(double fps, glm::vec2 by, double seconds) {
    game.world.clock().setFixedFrameTime(1.0 / fps);
    const int frames = int(std::lround(seconds * fps));
    glm::vec2 at(500, 1000);
    game.touch().setTouches({{0, TouchPhase::Began, at, {0, 0}}});
    game.steps(1);
    float turned = 0.0f;
    float last = rig->node().eulerAngles().y;
    auto track = [&] {
      const float now = rig->node().eulerAngles().y;
      turned += std::remainder(now - last, 360.0f);
      last = now;
    };
    for (int i = 0; i < frames; ++i) {
      at += by / float(frames);
      game.touch().setTouches({{0, TouchPhase::Moved, at, by / float(frames)}});
      game.steps(1);
      track();
    }
    return turned;
  }
  static Touch finger(int id, TouchPhase phase, glm::vec2 pos, glm::vec2 delta = {0, 0}) {
    return {id, phase, pos, delta};
  }
};

TEST_F(CameraTouch, OneFingerOrbitsThenCoastsToAStop) {
  frame({finger(0, TouchPhase::Began, {500, 1000})});
  EXPECT_TRUE(rig->CamMove);
  // 100 px right on a 1000 px wide screen: a tenth of the full-width half turn.
  frame({finger(0, TouchPhase::Moved, {600, 1000}, {100, 0})});
  EXPECT_NEAR(rigYaw(), 18.0f, 1e-3f);
  EXPECT_GT(rig->PointSpeedX, 0.0f);
  // The frame the finger lifts already coasts.
  frame({finger(0, TouchPhase::Ended, {600, 1000})});
  EXPECT_FALSE(rig->CamMove);
  const float atLift = rigYaw();
  EXPECT_GT(atLift, 18.0f);
  const float speed = rig->PointSpeedX;
  frame({});
  EXPECT_NEAR(rig->PointSpeedX, speed * std::exp(-5.0f / 60.0f), 1e-3f);
  game.touch().setTouches({});
  game.steps(400);
  EXPECT_EQ(rig->PointSpeedX, 0.0f);
  EXPECT_EQ(rig->PointSpeedY, 0.0f);
  const float rest = rigYaw();
  game.steps(10);
  EXPECT_FLOAT_EQ(rigYaw(), rest);
  // A finger that lands stops a coast at once.
  frame({finger(1, TouchPhase::Began, {500, 1000})});
  frame({finger(1, TouchPhase::Moved, {600, 1000}, {100, 0})});
  frame({finger(1, TouchPhase::Ended, {600, 1000})});
  const float coasting = rigYaw();
  frame({finger(2, TouchPhase::Began, {500, 1000})});
  EXPECT_EQ(rig->PointSpeedX, 0.0f);
  game.steps(5);
  EXPECT_FLOAT_EQ(rigYaw(), coasting);
}

TEST_F(CameraTouch, AFullWidthDragTurnsHalfAroundAndCoastsAlikeAtEveryFrameRate) {
  struct Result {
    double fps;
    float dragged;
    float coasted;
  };
  std::vector<Result> results;
  for (double fps : {20.0, 30.0, 60.0, 120.0, 144.0}) {
    nearFraming();
    rig->Enabled = true;
    const float dragged = dragAt(fps, {1000, 0}, 0.5);
    const float before = rigYaw();
    game.touch().setTouches({{0, TouchPhase::Ended, {1500, 1000}, {0, 0}}});
    game.steps(1);
    game.touch().setTouches({});
    game.steps(int(fps * 6));
    EXPECT_EQ(rig->PointSpeedX, 0.0f) << fps;
    results.push_back({fps, dragged, std::remainder(rigYaw() - before, 360.0f)});
  }
  for (const Result& r : results) {
    SCOPED_TRACE(r.fps);
    EXPECT_NEAR(r.dragged, 180.0f, 0.05f);
    // Let go at 360 degrees a second with an inertia of 5 a second: 72 degrees more.
    EXPECT_NEAR(r.coasted, 72.0f, 0.5f);
    EXPECT_NEAR(r.coasted, results[2].coasted, 0.3f);
  }
}

TEST_F(CameraTouch, AFullHeightDragCrossesThePitchRange) {
  // From the top limit (75) a full-height upward drag comes down to the bottom one (10).
  rig->node().setEulerAngles({75, 0, 0});
  dragAt(60, {0, -2000}, 1.0);
  EXPECT_NEAR(rigPitch(), 10.0f, 1.0f);
  dragAt(60, {0, 2000}, 1.0);
  EXPECT_NEAR(rigPitch(), 75.0f, 1.0f);
}

TEST_F(CameraTouch, PitchStaysInsideItsLimitsAndSlowsNearThem) {
  frame({finger(0, TouchPhase::Began, {500, 1000})});
  // Dragging up 20 px a frame (a hundredth of the height) lowers the pitch by 1.25 * 65 / 100
  // degrees a frame, until the soft limit damps the steps to nothing at 10.
  std::vector<float> pitches;
  for (int i = 0; i < 300; ++i) {
    frame({finger(0, TouchPhase::Moved, {500, 1000}, {0, -20})});
    pitches.push_back(rigPitch());
  }
  EXPECT_NEAR(pitches.back(), 10.0f, 0.5f);
  for (float p : pitches) EXPECT_GE(p, 10.0f - 1e-3f);
  const float full = 1.25f * 65.0f / 100.0f;
  EXPECT_NEAR(30.0f - pitches[0], full, 1e-3f);
  const auto inSoftZone = std::find_if(pitches.begin(), pitches.end(), [](float p) { return p < 19.0f; });
  ASSERT_NE(inSoftZone, pitches.end());
  EXPECT_LT(*(inSoftZone - 1) - *inSoftZone, full);
}

TEST_F(CameraTouch, TouchOnAUiTaggedSelectionLeavesTheCameraAlone) {
  Node& button = game.world.createNode("Back");
  button.setTag("UI");
  Node* selected = &button;
  game.touch().overUi = [](int) { return true; };
  game.touch().selectedUi = [&] { return selected; };
  frame({finger(0, TouchPhase::Began, {10, 10})});
  EXPECT_FALSE(rig->CamMove);
  frame({finger(0, TouchPhase::Moved, {110, 10}, {100, 0})});
  EXPECT_NEAR(rigYaw(), 0.0f, 1e-4f);
  frame({finger(0, TouchPhase::Ended, {110, 10})});
  // Over UI, but the selection has another tag: the camera orbits.
  button.setTag("Untagged");
  frame({finger(1, TouchPhase::Began, {10, 10})});
  EXPECT_TRUE(rig->CamMove);
}

TEST_F(CameraTouch, PinchZoomsWithinLimitsAndFlipsTheZoomState) {
  // Both fingers land together: the first step is 0.
  frame({finger(0, TouchPhase::Began, {400, 1000}), finger(1, TouchPhase::Began, {600, 1000})});
  EXPECT_FLOAT_EQ(camZ(), -15.0f);
  // Fingers close by 0.1 viewport widths: z = -15 + (-0.1 * 40) = -19.
  frame({finger(0, TouchPhase::Moved, {450, 1000}), finger(1, TouchPhase::Moved, {550, 1000})});
  EXPECT_NEAR(camZ(), -19.0f, 1e-3f);
  EXPECT_FALSE(rig->ZoomCondtn);
  frame({finger(0, TouchPhase::Moved, {480, 1000}), finger(1, TouchPhase::Moved, {520, 1000})});
  EXPECT_NEAR(camZ(), -21.4f, 1e-3f);
  frame({finger(0, TouchPhase::Moved, {499, 1000}), finger(1, TouchPhase::Moved, {501, 1000})});
  EXPECT_NEAR(camZ(), -22.92f, 1e-3f);  // past the midpoint -22.5
  EXPECT_TRUE(rig->ZoomCondtn);
  EXPECT_EQ(icons[0]->picture, lupaP);
  // Spreading far beyond the nearest offset stops at it.
  frame({finger(0, TouchPhase::Moved, {0, 1000}), finger(1, TouchPhase::Moved, {1000, 1000})});
  EXPECT_FLOAT_EQ(camZ(), -5.0f);
  EXPECT_FALSE(rig->ZoomCondtn);
  EXPECT_EQ(icons[0]->picture, lupaM);
  // Lifting the second finger clears the orbit steps; both lifting keeps the gesture.
  rig->PointSpeedX = 1.0f;
  frame({finger(0, TouchPhase::Moved, {0, 1000}), finger(1, TouchPhase::Ended, {1000, 1000})});
  EXPECT_EQ(rig->PointSpeedX, 0.0f);
  frame({finger(0, TouchPhase::Ended, {0, 1000}), finger(1, TouchPhase::Ended, {1000, 1000})});
  EXPECT_TRUE(rig->CamMove);
}

TEST_F(CameraTouch, PinchAndWheelMoveTheSameShareOfEachFramingsRange) {
  struct Case {
    const char* item;
    float start, nearest, farthest;
  };
  const Case cases[] = {{"a firecracker", -4, -2, -6}, {"a cake", -15, -5, -30}, {"a battery", -38, -12, -70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    rig->DefaultPos(30, 10, 75, c.start, c.nearest, c.farthest, 1, false, {0, 0, 0}, 0, 0, 0, 0);
    const float range = c.nearest - c.farthest;
    // Closing the fingers by a tenth of the screen moves 0.16 of the range farther.
    frame({finger(0, TouchPhase::Began, {400, 1000}), finger(1, TouchPhase::Began, {600, 1000})});
    frame({finger(0, TouchPhase::Moved, {450, 1000}), finger(1, TouchPhase::Moved, {550, 1000})});
    EXPECT_NEAR(camZ(), c.start - 0.16f * range, 1e-3f * range);
    frame({finger(0, TouchPhase::Ended, {450, 1000}), finger(1, TouchPhase::Ended, {550, 1000})});
    frame({finger(0, TouchPhase::Ended, {450, 1000})});
    // One wheel notch away from the user comes as much nearer.
    game.touch().setWheel(1.0f);
    game.steps(1);
    game.touch().setWheel(0.0f);
    EXPECT_NEAR(camZ(), c.start, 1e-3f * range);
    // Many notches stop at the nearest offset.
    game.touch().setWheel(40.0f);
    game.steps(3);
    game.touch().setWheel(0.0f);
    EXPECT_FLOAT_EQ(camZ(), c.nearest);
  }
}

TEST_F(CameraTouch, LimitsGivenTheWrongWayRoundStillBoundOneRange) {
  // Offsets and far-view distances as some item data gives them: nearest and farthest swapped.
  rig->DefaultPos(30, 75, 10, -15, -30, -5, 1, false, {0, 0, 0}, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(rig->ZClampMin, -5.0f);
  EXPECT_FLOAT_EQ(rig->ZClampMax, -30.0f);
  EXPECT_FLOAT_EQ(rig->AngleClampMin, 10.0f);
  EXPECT_FLOAT_EQ(rig->ZoomCenterPos, -22.5f);
  rig->DefaultPos(14, 10, 75, -38, -12, -70, 0.3f, true, {0, 22, 95}, -30, 10, 350, 315);
  EXPECT_GT(rig->FarZoomClampMin, rig->FarZoomClampMax);
  // A steady pinch in the far view moves steadily; it never jumps between two offsets.
  rig->ZoomButton();
  game.steps(40);
  ASSERT_TRUE(rig->FarCondtn);
  frame({finger(0, TouchPhase::Began, {300, 1000}), finger(1, TouchPhase::Began, {700, 1000})});
  float last = camZ();
  for (int i = 1; i <= 20; ++i) {
    frame({finger(0, TouchPhase::Moved, {300.0f + 10 * i, 1000}), finger(1, TouchPhase::Moved, {700.0f - 10 * i, 1000})});
    EXPECT_LE(camZ(), last);
    EXPECT_GE(camZ(), rig->FarZoomClampMax);
    last = camZ();
  }
}

TEST_F(CameraTouch, AbsurdTouchesKeepTheCameraFiniteAndInsideItsLimits) {
  const float huge = 3e38f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<Touch>> frames = {
      {finger(0, TouchPhase::Began, {400, 1000}), finger(1, TouchPhase::Began, {600, 1000})},
      {finger(0, TouchPhase::Moved, {-huge, -huge}), finger(1, TouchPhase::Moved, {huge, huge})},
      {finger(0, TouchPhase::Moved, {400, 1000}), finger(1, TouchPhase::Moved, {600, 1000})},
      {finger(0, TouchPhase::Moved, {nan, 1000}), finger(1, TouchPhase::Moved, {600, nan})},
      {finger(0, TouchPhase::Ended, {0, 0}), finger(1, TouchPhase::Ended, {0, 0})},
      {finger(0, TouchPhase::Ended, {0, 0})},
      {finger(2, TouchPhase::Began, {500, 1000})},
      {finger(2, TouchPhase::Moved, {500, 1000}, {huge, -huge})},
      {finger(2, TouchPhase::Moved, {500, 1000}, {nan, nan})},
      {finger(2, TouchPhase::Ended, {500, 1000}, {-huge, huge})},
  };
  for (const auto& f : frames) {
    frame(f);
    const glm::vec3 p = camNode().position();
    const glm::vec3 e = camNode().eulerAngles();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y));
    EXPECT_GE(camZ(), -30.0f);
    EXPECT_LE(camZ(), -5.0f);
    EXPECT_GE(rigPitch(), 10.0f - 1e-3f);
    EXPECT_LE(rigPitch(), 75.0f + 1e-3f);
  }
  game.touch().setTouches({});
  game.touch().setWheel(huge);
  game.steps(60);
  EXPECT_TRUE(std::isfinite(rigYaw()));
  EXPECT_FLOAT_EQ(camZ(), -5.0f);
}

TEST_F(CameraTouch, GesturesWaitWhileDisabled) {
  rig->Enabled = false;
  frame({finger(0, TouchPhase::Began, {500, 1000})});
  frame({finger(0, TouchPhase::Moved, {600, 1000}, {100, 0})});
  EXPECT_FALSE(rig->CamMove);
  EXPECT_NEAR(rigYaw(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace fw::test
