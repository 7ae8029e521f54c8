/*
 * Follows a fuse from its first frame to the event it raises, counting frames at 60 per second.
 * Once the item is lit or Play is set, the fuse shrinks the FIT mesh until its scale is 0.01 or
 * less; burn-out then starts two independent delays, iskr_stop for the sparks and Wait for the
 * event. FitilStop calls Boom on a Recorder, which notes the frame number, so the tests can demand
 * exact frames. Changing the order of the fuse's per-frame steps would shift these numbers.
 */
#include <gtest/gtest.h>

#include "camera/camera_controller.h"
#include "game_world.h"
#include "ignition/fitil.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

// Item { Pyrotechnics, Recorder }  └─ Fitil { fitil, SoundSource }  └─ FIT { MeshRenderer }
class FitilTest : public testing::Test {
 protected:
  void SetUp() override {
    fireTmpl = &game.emitterTemplate("fire", true);
    smokeTmpl = &game.emitterTemplate("smoke", false);
  }

  // `length` is the starting y scale of FIT, so burning takes about length / speed seconds. A
  // length of 0.005 is already under the 0.01 limit and goes straight to burn-out.
  Node& makeItem(float length, float speed, float wait = 3.0f, float iskr = 2.0f, bool autoZoom = false) {
    Node& tmpl = game.world.createTemplateNode("Item");
    tmpl.add<Pyrotechnics>().AutoZoom = autoZoom;
    tmpl.add<Recorder>();
    Node& fuse = game.world.createTemplateNode("Fitil", &tmpl);
    fitil& f = fuse.add<fitil>();
    f._fitFire = fireTmpl->get<ParticleEmitter>();
    f._fitSmoke = smokeTmpl->get<ParticleEmitter>();
    f._fitSpeed = speed;
    f.Wait = wait;
    f.iskr_stop = iskr;
    f.fireangle = 45.0f;
    // The listener is named on the template, yet the tests read the Recorder of the placed item,
    // so instantiation has to point the call at the copy.
    f.FitilStop.add(tmpl, "Recorder", "Boom");
    GameWorld::addHiss(fuse).volume = 0.8f;
    Node& mesh = game.world.createTemplateNode("FIT", &fuse);
    mesh.setLocalScale({1.0f, length, 1.0f});
    mesh.add<MeshRenderer>().materials.push_back(std::make_shared<Material>());
    lastTemplate = &tmpl;
    return game.world.instantiate(tmpl, {0, 0.5f, 0}, glm::quat(1, 0, 0, 0));
  }

  static fitil& fuseOf(Node& item) { return *item.find("Fitil")->get<fitil>(); }

  GameWorld game{"fitil"};
  Node* fireTmpl = nullptr;
  Node* smokeTmpl = nullptr;
  Node* lastTemplate = nullptr;
};

TEST_F(FitilTest, FirstFrameSetsUpFireSmokeTilingAndTilt) {
  Node& item = makeItem(1.0f, 0.5f);
  game.steps(1);
  fitil& f = fuseOf(item);
  ASSERT_TRUE(f.fire);
  ASSERT_TRUE(f.smoke);
  EXPECT_EQ(&f.fire->node().parent()->get<fitil>()->node(), &f.node());
  // The fire sits at the tip: a quarter of the mesh scale plus 0.015, here 0.265, with the smoke
  // another 0.035 above it.
  EXPECT_NEAR(f.fire->node().localPosition().y, 0.25f + 0.015f, 1e-6f);
  EXPECT_NEAR(f.smoke->node().localPosition().y, 0.25f + 0.015f + 0.035f, 1e-6f);
  EXPECT_FLOAT_EQ(f.fire->main().startRotation.evaluate(0.0f, 0.0f), 45.0f);
  ASSERT_NE(f.Mat, nullptr);
  EXPECT_FLOAT_EQ(f.Mat->tiling.y, 0.25f);
  // Its own material instance: the template's stays untouched.
  EXPECT_FLOAT_EQ(lastTemplate->find("Fitil/FIT")->get<MeshRenderer>()->materials[0]->tiling.y, 1.0f);
  const glm::vec3 tilt = f.node().localEulerAngles();
  auto signedAngle = [](float a) { return a > 180.0f ? a - 360.0f : a; };
  // Only x and z are tilted at random, by up to 4° either way; y has to stay near 0.
  EXPECT_LE(std::abs(signedAngle(tilt.x)), 4.0f + 1e-3f);
  EXPECT_LE(std::abs(signedAngle(tilt.z)), 4.0f + 1e-3f);
  EXPECT_NEAR(signedAngle(tilt.y), 0.0f, 0.5f);
  EXPECT_EQ(f.Pyro.get(), item.get<Pyrotechnics>());
  EXPECT_FALSE(f.fire->isPlaying());
  EXPECT_FALSE(f.Play);
}

TEST_F(FitilTest, TappedItemBurnsStopsSparksAndRaisesTheEventOnTheRightFrames) {
  Node& item = makeItem(1.0f, 0.5f, 3.0f, 2.0f, true);
  CameraController& rig = game.world.createNode("Rig").add<CameraController>();
  game.world.createNode("Cam", &rig.node());
  // Set on the placed item rather than the template, because the rig is created after it.
  item.get<Pyrotechnics>()->CamContr = &rig;
  fitil& f = fuseOf(item);
  game.steps(2);
  item.get<Pyrotechnics>()->onPointerClick();  // tap between frames 2 and 3
  game.steps(1);                                // frame 3: the fuse sees the lit item
  EXPECT_TRUE(f.Play);
  EXPECT_FALSE(f.FitStart);
  game.steps(1);  // frame 4: first burning frame
  EXPECT_TRUE(f.FitStart);
  EXPECT_TRUE(f.fire->isPlaying());
  EXPECT_TRUE(f.smoke->isPlaying());
  EXPECT_TRUE(f.Sound->isPlaying());
  Node& mesh = *item.find("Fitil/FIT");
  EXPECT_NEAR(mesh.localScale().y, 1.0f - 0.5f / 60.0f, 1e-5f);
  // Tiling shrinks with the mesh, so the texture is cut off at the burning end instead of being
  // squeezed.
  EXPECT_NEAR(f.Mat->tiling.y, 0.25f * mesh.localScale().y, 1e-6f);
  // L shrinks by 1/120 per frame: 119 burning frames (4..122) take it to or under 0.01, and
  // frame 123 handles the burn-out.
  game.steps(118);  // through frame 122
  EXPECT_FALSE(f.fit_stop);
  game.steps(1);  // frame 123
  EXPECT_TRUE(f.fit_stop);
  EXPECT_FALSE(mesh.get<MeshRenderer>()->enabled());
  // Burning out does not zoom the camera yet; that comes with the end of the sparks, 2 s later.
  EXPECT_FALSE(rig.ZoomCondtn);
  // FireStop after 2 s (frame 243), FitStop after 3 s (frame 303).
  game.steps(119);
  // Frame 242, one short of 123 + 120, so the sparks must still be burning.
  EXPECT_TRUE(f.fire->isPlaying());
  game.steps(1);
  EXPECT_FALSE(f.fire->system().isEmitting());
  EXPECT_FLOAT_EQ(f.Sound->volume, 0.4f);
  EXPECT_FLOAT_EQ(f.Sound->pitch, 1.5f);
  EXPECT_TRUE(rig.ZoomCondtn);  // the item wanted auto-zoom
  EXPECT_TRUE(item.get<Recorder>()->boomFrames.empty());
  game.steps(60);
  EXPECT_EQ(item.get<Recorder>()->boomFrames, std::vector<uint64_t>{303});
  EXPECT_FALSE(f.Sound->isPlaying());
  // The event puts volume and pitch back to 1, not to the 0.8 the source started with.
  EXPECT_FLOAT_EQ(f.Sound->volume, 1.0f);
  EXPECT_FLOAT_EQ(f.Sound->pitch, 1.0f);
  // Long enough to show that a spent fuse does not raise its event again.
  game.steps(200);
  EXPECT_EQ(item.get<Recorder>()->boomFrames.size(), 1u);
}

// The two delays run side by side in either order. Counted from frame 2, the event falls on 2 + 30
// = 32 and the sparks end on 2 + 60 = 62, so the pitch is raised again after the event has already
// reset it.
TEST_F(FitilTest, SparksAfterTheEventWhenTheirDelayIsLonger) {
  Node& item = makeItem(0.005f, 1.0f, 0.5f, 1.0f);
  fitil& f = fuseOf(item);
  item.get<Pyrotechnics>()->activ = true;
  game.steps(2);  // frame 2: Play; burn-out handled at once since L <= 0.01
  EXPECT_TRUE(f.FitStart);
  EXPECT_TRUE(f.fit_stop);
  game.steps(30);  // frame 32: the event
  EXPECT_EQ(item.get<Recorder>()->boomFrames, std::vector<uint64_t>{32});
  EXPECT_FLOAT_EQ(f.Sound->pitch, 1.0f);
  game.steps(30);  // frame 62: sparks stop afterwards
  EXPECT_FLOAT_EQ(f.Sound->pitch, 1.5f);
}

TEST_F(FitilTest, ZeroSpeedBurnsForever) {
  Node& item = makeItem(1.0f, 0.0f);
  item.get<Pyrotechnics>()->activ = true;
  // Ten seconds, well past the 3 s wait: with no shrinking, burn-out is not reached and neither
  // delay starts.
  game.steps(600);
  fitil& f = fuseOf(item);
  EXPECT_TRUE(f.fire->isPlaying());
  EXPECT_FALSE(f.fit_stop);
  EXPECT_TRUE(item.get<Recorder>()->boomFrames.empty());
}

TEST_F(FitilTest, PlaySetFromOutsideBurnsAnUnlitItem) {
  Node& item = makeItem(0.005f, 1.0f, 0.1f, 0.1f);
  game.steps(1);
  // Play is enough to start the burn; the fuse does not need the item to be lit and does not light
  // it. A wait of 0.1 s is six frames, so ten frames suffice.
  fuseOf(item).Play = true;
  game.steps(10);
  EXPECT_FALSE(item.get<Pyrotechnics>()->activ);
  EXPECT_EQ(item.get<Recorder>()->boomFrames.size(), 1u);
}

TEST_F(FitilTest, DestroyingTheItemWhileTheFuseWaitsRaisesNothing) {
  Node& item = makeItem(0.005f, 1.0f);
  // This listener lives outside the item and survives it, so a late event would be recorded here
  // even though the item's own Recorder is gone.
  Node& watcher = game.world.createNode("watcher");
  Recorder& outside = watcher.add<Recorder>();
  fuseOf(item).FitilStop.add(watcher, "Recorder", "Boom");
  item.get<Pyrotechnics>()->activ = true;
  game.steps(3);
  EXPECT_TRUE(fuseOf(item).fit_stop);
  game.world.destroy(item);
  // The wait of 180 frames runs out well within these 400. The pending count below shows that the
  // delayed calls went with the item and did not merely do nothing.
  game.steps(400);
  EXPECT_TRUE(outside.boomFrames.empty());
  EXPECT_EQ(game.world.scheduler().pendingCalls(), 0u);
}

TEST_F(FitilTest, ShowModeFuseLightsItsFirePerVertexAndNeverZooms) {
  Node& item = makeItem(0.005f, 1.0f, 0.2f, 0.1f, true);
  CameraController& rig = game.world.createNode("Rig").add<CameraController>();
  game.world.createNode("Cam", &rig.node());
  item.get<Pyrotechnics>()->CamContr = &rig;
  // No tap and no `activ` here: entering show mode lights the item by itself. The rig is connected
  // and auto-zoom is wanted, so only the mode can be what holds the zoom back.
  item.get<Pyrotechnics>()->SetShowMode(4);
  game.steps(30);
  fitil& f = fuseOf(item);
  EXPECT_EQ(f.fire->node().child(1)->get<PointLight>()->renderMode, LightRenderMode::PerVertex);
  EXPECT_FALSE(rig.ZoomCondtn);
  EXPECT_EQ(item.get<Recorder>()->boomFrames.size(), 1u);
}

}  // namespace
}  // namespace fw::test
