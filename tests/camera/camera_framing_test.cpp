#include "rig_fixture.h"

namespace fw::test {
namespace {

using CameraFraming = RigFixture;

TEST(CameraFov, NarrowScreensKeepTheHorizontalViewAt40Degrees) {
  struct Case {
    Screen screen;
    float expected;
  };
  // Only the narrowest screen is widened: 2 * atan(tan(20) / 0.45) = 77.93 degrees. The other two
  // keep the 60 they were given.
  const Case cases[] = {{{900, 2000}, 77.93f}, {{900, 1600}, 60.0f}, {{1920, 1080}, 60.0f}};
  for (const Case& c : cases) {
    GameWorld game("fov");
    game.world.setService(std::make_shared<Screen>(c.screen));
    Node& rigNode = game.world.createNode("Rig");
    Camera& cam = game.world.createNode("Cam", &rigNode).add<Camera>();
    cam.fieldOfView = 60.0f;
    // Made as scene data makes it: fields set first, then created.
    Node& tmpl = game.world.createTemplateNode("RigT");
    game.world.createTemplateNode("Cam", &tmpl).add<Camera>().fieldOfView = 60.0f;
    // Cam names the template's camera, but the check reads the copy's, so the reference has to
    // follow the copy. No step runs in between: the angle is set by the time instantiateUnder
    // returns.
    tmpl.add<CameraController>().Cam = tmpl.child(0)->get<Camera>();
    Node& made = game.world.instantiateUnder(tmpl, nullptr);
    EXPECT_NEAR(made.child(0)->get<Camera>()->fieldOfView, c.expected, 0.05f) << c.screen.width << "x" << c.screen.height;
  }
  EXPECT_NEAR(CameraController::CalcVerticalFOV(40.0f, 0.45f), 77.933f, 0.001f);
}

TEST_F(CameraFraming, FirstFrameReadsTheCameraNodeAndTheAspect) {
  game.world.setService(std::make_shared<Screen>(Screen{900, 2000}));
  game.steps(1);
  EXPECT_EQ(rig->MainCamera.get(), &camNode());
  // Height over width, the inverse of the ratio CalcVerticalFOV takes.
  EXPECT_FLOAT_EQ(rig->AR, 2000.0f / 900.0f);
  EXPECT_TRUE(game.touch().multiTouchEnabled());
}

TEST_F(CameraFraming, DefaultPosPlacesTheRigAndSelectsTheNearSet) {
  game.steps(1);
  // Leftovers of an earlier orbit, a turned rig and a running coast, which the framing must clear.
  rig->node().setEulerAngles({40, 123, 0});
  rig->PointSpeedX = 3;
  nearFraming();
  EXPECT_NEAR(rig->node().position().y, 1.0f, 1e-6f);
  EXPECT_NEAR(rigPitch(), 30.0f, 1e-3f);
  EXPECT_NEAR(rigYaw(), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(camZ(), -15.0f);
  // Midway between the start and the farthest offset: (-15 - 30) / 2.
  EXPECT_FLOAT_EQ(rig->ZoomCenterPos, -22.5f);
  EXPECT_FLOAT_EQ(rig->PointSpeedX, 0.0f);
  // Offsets are negative, so the nearest one, Min, is the greater number.
  EXPECT_FLOAT_EQ(rig->ZClampMin, -5.0f);
  EXPECT_FLOAT_EQ(rig->ZClampMax, -30.0f);
  EXPECT_FLOAT_EQ(rig->SmoothClampMin, 20.0f);
  EXPECT_FLOAT_EQ(rig->SmoothClampMax, 65.0f);
  EXPECT_FLOAT_EQ(rig->TZSpeed, 1.6f);
  EXPECT_EQ(icons[0]->picture, lupaM);
}

TEST_F(CameraFraming, ShowFramingSetsTheFarView) {
  showFraming();
  EXPECT_FLOAT_EQ(rig->FarCameraY, 25.0f);
  EXPECT_FLOAT_EQ(rig->FarZoomStart, -120.0f);
  EXPECT_FLOAT_EQ(rig->FarZoomClampMin, -90.0f);
  EXPECT_FLOAT_EQ(rig->FarZoomClampMax, -130.0f);
  // Ten degrees below zero, wrapped into 0 to 360.
  EXPECT_FLOAT_EQ(rig->FarAngleStart, 350.0f);
  EXPECT_TRUE(rig->CamFarMode);
}

TEST_F(CameraFraming, ZoomButtonGoesOutAndBackInAQuarterSecond) {
  game.steps(1);
  nearFraming();
  rig->ZoomButton();
  // The state and the picture flip at the press, before the camera has moved; Enabled stays off
  // until the move ends.
  EXPECT_FALSE(rig->Enabled);
  EXPECT_TRUE(rig->ZoomCondtn);
  EXPECT_EQ(icons[0]->picture, lupaP);
  game.steps(7);  // t3 = 7/15: eased 0.43
  // Smoothstep, 3t^2 - 2t^3: about 0.45 at 7/15, which puts the camera near -21.75.
  const float e = 3 * (7 / 15.f) * (7 / 15.f) - 2 * (7 / 15.f) * (7 / 15.f) * (7 / 15.f);
  EXPECT_NEAR(camZ(), -15.0f + e * (-30.0f + 15.0f), 1e-3f);
  rig->ZoomButton();  // ignored during the transition
  rig->AutoZoom();
  EXPECT_TRUE(rig->ZoomCondtn);
  game.steps(8);
  EXPECT_FLOAT_EQ(camZ(), -30.0f);
  EXPECT_TRUE(rig->Enabled);
  EXPECT_FALSE(rig->ZoomMove);
  rig->AutoZoom();  // already out: nothing
  EXPECT_FALSE(rig->ZoomMove);
  rig->ZoomButton();
  game.steps(15);
  EXPECT_FLOAT_EQ(camZ(), -15.0f);
  EXPECT_FALSE(rig->ZoomCondtn);
  EXPECT_EQ(icons[0]->picture, lupaM);
}

TEST_F(CameraFraming, FarViewRemembersBothViews) {
  game.steps(1);
  showFraming();
  rig->Enabled = true;
  camNode().setLocalPosition({0, 0, -50});  // the user pinched the near view
  rig->node().setEulerAngles({40, 70, 0});   // and orbited
  rig->ZoomButton();
  game.steps(30);
  EXPECT_TRUE(rig->FarCondtn);
  EXPECT_TRUE(rig->Enabled);
  EXPECT_NEAR(camZ(), -120.0f, 1e-3f);
  EXPECT_NEAR(camNode().localEulerAngles().x, 350.0f, 1e-2f);
  // The far view levels the rig and tilts the camera node instead; the yaw the user orbited to is
  // kept.
  EXPECT_NEAR(rigPitch(), 0.0f, 1e-3f);
  EXPECT_NEAR(rigYaw(), 70.0f, 1e-2f);
  EXPECT_NEAR(rig->node().position().y, 25.0f, 1e-4f);
  EXPECT_FLOAT_EQ(rig->ZClampMin, -90.0f);
  EXPECT_EQ(icons[0]->picture, lupaP);
  rig->AutoZoom();  // already in the far view
  EXPECT_FALSE(rig->FarMove);

  // Changes made in the far view, which must come back on the third press, not the framing's -120
  // and 350.
  camNode().setLocalPosition({0, 0, -100});
  camNode().setLocalEulerAngles({340, 0, 0});
  rig->ZoomButton();
  game.steps(30);
  EXPECT_FALSE(rig->FarCondtn);
  // The pinched offset and orbited pitch return, not the values the framing started with.
  EXPECT_NEAR(camZ(), -50.0f, 1e-3f);
  EXPECT_NEAR(rigPitch(), 40.0f, 1e-2f);
  EXPECT_NEAR(rig->node().position().y, 3.1f, 1e-4f);
  EXPECT_NEAR(camNode().localEulerAngles().x, 0.0f, 1e-2f);

  rig->ZoomButton();
  game.steps(30);
  EXPECT_NEAR(camZ(), -100.0f, 1e-3f);
  EXPECT_NEAR(camNode().localEulerAngles().x, 340.0f, 1e-2f);
}

// A near view that starts looking up (a negative pitch, which the rig's rotation reads back as
// 355): a drag down and up orbits from there within its limits, and the way to the far view and
// back passes through level, not once round the other way.
TEST_F(CameraFraming, AViewThatLooksUpOrbitsAndGoesFarAndBackFromThere) {
  game.steps(1);
  rig->DefaultPos(-5, -5, 60, -82, -55, -130, 17.0f, true, {0, 15, 110}, 30, 20, 352, 315);
  rig->Enabled = true;
  auto signedPitch = [&] {
    const float p = rigPitch();
    return p > 180.0f ? p - 360.0f : p;
  };
  EXPECT_NEAR(signedPitch(), -5.0f, 1e-3f);
  // A short drag down the screen tilts the view down a few degrees; the same drag back up
  // tilts it up again, not past its limit.
  float tilted = 0.0f;
  for (float dy : {60.0f, -60.0f}) {
    game.touch().setTouches({{0, TouchPhase::Began, {540, 900}, {0, 0}}});
    game.steps(1);
    game.touch().setTouches({{0, TouchPhase::Moved, {540, 900 + dy}, {0, dy}}});
    game.steps(1);
    game.touch().setTouches({{0, TouchPhase::Ended, {540, 900 + dy}, {0, 0}}});
    game.steps(1);
    game.touch().setTouches({});
    game.steps(120);
    if (dy > 0) {
      tilted = signedPitch();
      EXPECT_GT(tilted, -4.0f) << "a drag down from -5";
      EXPECT_LT(tilted, 20.0f) << "a drag down from -5, not a jump to the top limit";
    } else {
      EXPECT_LT(signedPitch(), tilted - 1.0f) << "a drag back up";
      EXPECT_GE(signedPitch(), -5.0f - 1e-3f) << "a drag back up";
    }
  }
  rig->node().setEulerAngles({-5, 0, 0});
  for (int trip = 0; trip < 2; ++trip) {
    rig->ZoomButton();
    for (int i = 0; i < 30; ++i) {
      game.steps(1);
      EXPECT_GE(signedPitch(), -5.0f - 1e-2f) << "frame " << i << " of trip " << trip;
      EXPECT_LE(signedPitch(), 1e-2f) << "frame " << i << " of trip " << trip;
    }
  }
  EXPECT_FALSE(rig->FarCondtn);
  EXPECT_NEAR(signedPitch(), -5.0f, 1e-2f);
  EXPECT_NEAR(rig->node().position().y, 17.0f, 1e-4f);
  EXPECT_NEAR(camZ(), -82.0f, 1e-3f);
}

// An item framed to fit an upright screen's width may stay nearer held sideways: its farthest
// offset, where the zoom goes out to, shrinks to its share while the screen is wider than tall
// and grows back when it turns upright again, zoomed out or not; its start and nearest stay.
TEST_F(CameraFraming, SidewaysTheZoomGoesOutToItsShareOfTheFarthestOffset) {
  Screen& screen = *game.world.service<Screen>();
  game.steps(1);
  rig->SidewaysZoom = 0.5f;
  nearFraming();
  rig->Enabled = true;
  EXPECT_FLOAT_EQ(rig->ZClampMax, -30.0f) << "upright";
  rig->ZoomButton();
  game.steps(30);
  EXPECT_NEAR(camZ(), -30.0f, 1e-4f);
  screen = {1920, 1080};
  game.steps(1);
  EXPECT_FLOAT_EQ(rig->ZClampMax, -15.0f);
  EXPECT_FLOAT_EQ(rig->ZClampMin, -5.0f);
  EXPECT_NEAR(camZ(), -15.0f, 1e-4f) << "still zoomed out";
  rig->ZoomButton();
  game.steps(30);
  EXPECT_NEAR(camZ(), -15.0f, 1e-4f) << "back at the start";
  rig->ZoomButton();
  game.steps(30);
  EXPECT_NEAR(camZ(), -15.0f, 1e-4f) << "zoomed out held sideways";
  screen = {1080, 1920};
  game.steps(1);
  EXPECT_FLOAT_EQ(rig->ZClampMax, -30.0f);
  EXPECT_NEAR(camZ(), -30.0f, 1e-4f) << "turned upright, zoomed out";
  // Framed while held sideways, it starts with the sideways limit.
  screen = {1920, 1080};
  nearFraming();
  EXPECT_FLOAT_EQ(rig->ZClampMax, -15.0f);
  EXPECT_FLOAT_EQ(camZ(), -15.0f) << "the start, nearer than the limit either way";
}

TEST_F(CameraFraming, DefaultPosDuringATransitionStopsItAndLeavesEnabledToTheCaller) {
  game.steps(1);
  nearFraming();
  rig->ZoomButton();
  game.steps(5);
  nearFraming();
  EXPECT_FALSE(rig->ZoomMove);
  EXPECT_FALSE(rig->Enabled);
  // Longer than the 10 steps the stopped move had left, so any remainder of it would show in the
  // offset.
  game.steps(20);
  EXPECT_FLOAT_EQ(camZ(), -15.0f);
  EXPECT_FALSE(rig->Enabled);
}

TEST_F(CameraFraming, TransitionEndingAfterTheMenuDisabledTheRigEnablesIt) {
  game.steps(1);
  nearFraming();
  rig->ZoomButton();
  game.steps(3);
  rig->Enabled = false;
  // Completes the 15 steps. The end of a move sets Enabled even if someone cleared it meanwhile; a
  // new framing, as in the test above, stops the move and avoids that.
  game.steps(12);
  EXPECT_TRUE(rig->Enabled);
}

}  // namespace
}  // namespace fw::test
