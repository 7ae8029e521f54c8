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
  static Touch finger(int id, TouchPhase phase, glm::vec2 pos, glm::vec2 delta = {0, 0}) {
    return {id, phase, pos, delta};
  }
};

TEST_F(CameraTouch, OneFingerOrbitsThenCoastsToAStop) {
  frame({finger(0, TouchPhase::Began, {500, 1000})});
  EXPECT_TRUE(rig->CamMove);
  // 100 px right, 0 down: viewport dx = 0.1; AR = 2; yaw step = 0.1 * 2 * 100 / 60.
  frame({finger(0, TouchPhase::Moved, {600, 1000}, {100, 0})});
  const float step = 0.1f * 2.0f * 100.0f / 60.0f;
  EXPECT_NEAR(rig->PointSpeedX, step, 1e-4f);
  EXPECT_NEAR(rigYaw(), step, 1e-3f);
  // The frame the finger lifts already coasts one step.
  const float decay = 1 - 5.0f / 60.0f;
  frame({finger(0, TouchPhase::Ended, {600, 1000})});
  EXPECT_FALSE(rig->CamMove);
  EXPECT_NEAR(rig->PointSpeedX, step * decay, 1e-4f);
  const float yawAtLift = rigYaw();
  frame({});
  EXPECT_NEAR(rig->PointSpeedX, step * decay * decay, 1e-4f);
  EXPECT_NEAR(rigYaw(), yawAtLift + step * decay * decay, 1e-3f);
  game.touch().setTouches({});
  game.steps(200);
  EXPECT_EQ(rig->PointSpeedX, 0.0f);
  EXPECT_EQ(rig->PointSpeedY, 0.0f);
  const float rest = rigYaw();
  game.steps(10);
  EXPECT_FLOAT_EQ(rigYaw(), rest);
}

TEST_F(CameraTouch, PitchStaysInsideItsLimitsAndSlowsNearThem) {
  frame({finger(0, TouchPhase::Began, {500, 1000})});
  // Dragging up a whole screen height per frame (viewport dy = 1) lowers the pitch by
  // 100/60 degrees a frame, until the soft limit damps the steps to nothing at 10.
  std::vector<float> pitches;
  for (int i = 0; i < 300; ++i) {
    frame({finger(0, TouchPhase::Moved, {500, 1000}, {0, -2000})});
    pitches.push_back(rigPitch());
  }
  EXPECT_NEAR(pitches.back(), 10.0f, 0.5f);
  for (float p : pitches) EXPECT_GE(p, 10.0f - 1e-3f);
  const float full = 100.0f / 60.0f;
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

TEST_F(CameraTouch, GesturesWaitWhileDisabled) {
  rig->Enabled = false;
  frame({finger(0, TouchPhase::Began, {500, 1000})});
  frame({finger(0, TouchPhase::Moved, {600, 1000}, {100, 0})});
  EXPECT_FALSE(rig->CamMove);
  EXPECT_NEAR(rigYaw(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace fw::test
