/*
 * These tests drive a spinner from its first-frame setup through spin-up, drift and slowing to the
 * burst. A template is adjusted, placed, stepped once and started with Boom, after which the
 * speed, position and body rotation are compared with values worked out per frame. The spin rate
 * controls both the turning of the body and how far the node wanders. Bursting leaves a mark and
 * two emitters where the spinner stood and parks the spinner below the ground.
 */
#include <gtest/gtest.h>

#include "aerial/yula.h"
#include "aerial_fixture.h"
#include "ignition/fitil.h"
#include "platform/core/euler.h"
#include "platform/graphics/decal.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

// Spinner { Pyrotechnics, YULA } ├─ Fitil { fitil, SoundSource } └─ FIT ├─ Object └─ Fire1, Fire2 ├─ Shadow
class SpinnerTest : public AerialFixture {
 protected:
  // Forward, Fade and the speed limits are left to each test. FTime and BTime of 100 s keep the
  // slowing and the burst out of tests that do not shorten them.
  YULA& spinnerTemplate() {
    World& w = game.world;
    Node& root = w.createTemplateNode("Spinner");
    root.add<Pyrotechnics>();
    YULA& y = root.add<YULA>();
    Node& fuse = w.createTemplateNode("Fitil", &root);
    fuse.add<fitil>();
    fuse.add<SoundSource>();
    w.createTemplateNode("FIT", &fuse).add<MeshRenderer>();
    Node& body = w.createTemplateNode("Object", &root);
    // The first pass finds fire still null and stores Fire1 there, and the second then fills
    // fire2, so the order of the names decides which one lights first.
    for (const char* name : {"Fire1", "Fire2"}) {
      ParticleEmitter& e = w.createTemplateNode(name, &body).add<ParticleEmitter>();
      e.config.main.playOnAwake = false;
      (y.fire ? y.fire2 : y.fire) = &e;
    }
    w.createTemplateNode("Shadow", &root);
    y.boom = &emitter("Burst", "Exp");
    y.boomTresk = &emitter("Crackle", "Exp");
    Node& mark = w.createTemplateNode("Mark");
    mark.setTag("Exp");
    mark.add<Decal>();
    y.sled = &mark;
    y.sound = clips("whine");
    y.BoomSound = clips("bang");
    y.FTime = y.BTime = 100.0f;
    return y;
  }
  // One frame must pass before Boom so that the spinner has found its body, fuse and sound source
  // and drawn its wander. The returned component belongs to the placed copy.
  YULA& spin(YULA& tmpl, const glm::vec3& at = {0.0f, 0.012f, 0.0f}) {
    Node& n = place(tmpl.node(), at);
    game.steps(1);
    YULA& y = *n.get<YULA>();
    y.Boom();
    return y;
  }
};

TEST_F(SpinnerTest, FirstFrameTurnsTheSpinnerAndDrawsItsWander) {
  Node& n = place(spinnerTemplate().node());
  game.steps(1);
  const YULA& y = *n.get<YULA>();
  const float turn = signedAngle(n.localEulerAngles().y);
  EXPECT_NEAR(turn, std::round(turn), 1e-2f);
  // The range is not symmetric: the highest turn is 44 degrees, while the lowest is -45.
  EXPECT_GE(turn, -45.0f - 1e-2f);
  EXPECT_LE(turn, 44.0f + 1e-2f);
  // These are drift rates per axis at full strength, up to half a unit per second in either
  // direction.
  EXPECT_LE(std::abs(y.posx), 0.5f);
  EXPECT_LE(std::abs(y.posz), 0.5f);
  EXPECT_EQ(y.Object.get(), n.find("Object"));
  EXPECT_EQ(y.Fitil.get(), n.find("Fitil")->get<fitil>());
  EXPECT_EQ(y.Sound.get(), n.find("Fitil")->get<SoundSource>());
}

// One pair of limits and a constant spin rate, with the share of the full drift expected from
// them.
struct DriftCase {
  const char* name;
  float translateSpeed;
  float maxSpeed;
  float speed;
  float lerp;
  bool wanders;  // faster than TranslateSpeed: the spinner is driven from where it stood
};

class SpinnerDriftTest : public SpinnerTest, public testing::WithParamInterface<DriftCase> {};

// The share is the position of the rate between TranslateSpeed and MaxSpeed, held between 0 and 1.
// A rate of 200 between 100 and 300 gives 0.5, and 360 would give 1.3 but is held at 1. Equal
// limits leave no range to divide by and give 0.
TEST_P(SpinnerDriftTest, TheSpinnerWandersInProportionToHowFastItSpins) {
  const DriftCase& c = GetParam();
  YULA& tmpl = spinnerTemplate();
  tmpl.TranslateSpeed = c.translateSpeed;
  tmpl.MaxSpeed = c.maxSpeed;
  tmpl.speed = c.speed;  // Forward and Fade are 0: the rate holds
  const glm::vec3 placed{1.0f, 0.012f, 2.0f};
  YULA& y = spin(tmpl, placed);
  const float frames = 30.0f, dt = float(GameWorld::kDt);
  // Thirty frames are half a second, so a posx of 0.4 at a share of 0.5 moves the spinner 0.1
  // along x.
  game.steps(int(frames));
  EXPECT_FLOAT_EQ(y.speed, c.speed);
  EXPECT_NEAR(y.lerp, c.lerp, 1e-6f);
  // The wander starts from where the spinner stood (its cell in show mode).
  const glm::vec3 expected =
      c.wanders ? placed + glm::vec3(y.posx * c.lerp * dt * frames, 0.0f, y.posz * c.lerp * dt * frames) : placed;
  EXPECT_LT(glm::distance(y.node().position(), expected), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SpinnerDriftTest,
    testing::Values(DriftCase{"HalfWay", 100.0f, 300.0f, 200.0f, 0.5f, true},
                    DriftCase{"Full", 100.0f, 300.0f, 360.0f, 1.0f, true},
                    DriftCase{"TooSlowSpinsInPlace", 100.0f, 300.0f, 100.0f, 0.0f, false},
                    // Equal limits: no drift, though it is still put at the world origin.
                    DriftCase{"EqualLimitsNeverDrift", 300.0f, 300.0f, 400.0f, 0.0f, true}),
    [](const testing::TestParamInfo<DriftCase>& i) { return std::string(i.param.name); });

TEST_F(SpinnerTest, ItSpinsUpUntilFTimeThenDownAndTurnsItsBody) {
  YULA& tmpl = spinnerTemplate();
  tmpl.Forward = 600.0f;
  tmpl.Fade = 300.0f;
  tmpl.MaxSpeed = 900.0f;
  // This limit lies far above any rate reached here, so the spinner stays in place and only its
  // body turns.
  tmpl.TranslateSpeed = 10000.0f;
  tmpl.FTime = 2.0f;
  tmpl.BTime = 6.0f;
  YULA& y = spin(tmpl);
  Node& body = *y.Object;
  glm::quat before = body.localRotation();
  game.steps(1);
  // One frame at 600 per second squared adds 10. The body already turns by this new rate in the
  // same frame, a sixth of a degree.
  EXPECT_FLOAT_EQ(y.speed, 10.0f);
  EXPECT_GT(std::abs(glm::dot(body.localRotation(), before * eulerToQuat({0.0f, 10.0f / 60.0f, 0.0f}))),
            1.0f - 1e-6f);
  // Reaching 900 takes 1.5 s, so 1.6 s leave some frames in which the rate has to hold.
  game.steps(framesFor(1.6));
  EXPECT_NEAR(y.speed, 900.0f, 1e-2f) << "spin-up stops at the top rate";
  game.steps(framesFor(0.5));  // past FTime
  before = body.localRotation();
  const float rate = y.speed;
  game.steps(1);
  // Fade takes off 300/60, or 5, a frame, and the body again turns by the rate after the change.
  EXPECT_NEAR(y.speed, rate - 5.0f, 1e-3f);
  EXPECT_GT(std::abs(glm::dot(body.localRotation(), before * eulerToQuat({0.0f, y.speed / 60.0f, 0.0f}))),
            1.0f - 1e-6f);
}

TEST_F(SpinnerTest, BoomLightsTheFiresInTurnDropsTheShadowAndWhines) {
  YULA& y = spin(spinnerTemplate());
  // The reference is taken while the shadow still exists. It turns false once the node is
  // destroyed, so it can be tested afterwards.
  Ref<Node> shadow = y.node().find("Shadow");
  EXPECT_TRUE(y.fire->isPlaying());
  EXPECT_FALSE(y.fire2->isPlaying());
  EXPECT_FLOAT_EQ(y.Sound->maxDistance, 300.0f);
  ASSERT_EQ(sounds("whine").size(), 1u);
  EXPECT_EQ(sounds("whine")[0]["path"], "Spinner/Fitil");
  // Stops one frame before the quarter second is up, so the next step alone has to light the
  // second fire and remove the shadow.
  game.steps(framesFor(0.25) - 1);
  EXPECT_FALSE(y.fire2->isPlaying());
  EXPECT_TRUE(shadow);
  game.steps(1);
  EXPECT_TRUE(y.fire2->isPlaying());
  EXPECT_FALSE(shadow);
}

TEST_F(SpinnerTest, AtBTimeItBurstsWhereItStandsAndIsParkedBelowTheGround) {
  YULA& tmpl = spinnerTemplate();
  tmpl.Forward = 600.0f;
  tmpl.MaxSpeed = 900.0f;
  tmpl.TranslateSpeed = 100.0f;
  tmpl.FTime = 3.0f;  // still spinning up when it bursts
  tmpl.BTime = 2.0f;
  YULA& y = spin(tmpl);
  // Two seconds use up BTime exactly, and the burst follows on the next step. The rate passes
  // TranslateSpeed after about a sixth of a second, which leaves most of this time for drifting.
  game.steps(framesFor(2.0));
  EXPECT_FALSE(y.stop2);
  // Saved before the burst step, because that step moves the spinner to its parking spot.
  const glm::vec3 at = y.node().position();
  EXPECT_GT(glm::length(glm::vec2(at.x, at.z)), 0.01f) << "it has wandered";
  game.steps(1);
  ASSERT_TRUE(y.stop2);
  EXPECT_EQ(y.node().position(), glm::vec3(0.0f, -5.0f, 0.0f));
  EXPECT_FALSE(y.fire->system().isEmitting());
  EXPECT_FALSE(y.fire2->system().isEmitting());
  EXPECT_EQ(sounds("bang").size(), 1u);
  Node* mark = game.world.findPath("Mark");
  Node* burst = game.world.findPath("Burst");
  Node* crackle = game.world.findPath("Crackle");
  ASSERT_TRUE(mark && burst && crackle);
  // All three share the spinner's x and z but not its height: the mark lies just above the ground,
  // the burst stands at 0.25 and the crackle keeps the spinner's own height.
  EXPECT_LT(glm::distance(mark->position(), glm::vec3(at.x, 0.001f, at.z)), 1e-5f);
  const float spin = mark->get<Decal>() ? signedAngle(mark->eulerAngles().y) : 0.0f;
  EXPECT_NEAR(spin, std::round(spin), 1e-2f);
  // A pitch of 90 degrees lays the mark flat, and its yaw is a whole number of degrees.
  EXPECT_NEAR(mark->eulerAngles().x, 90.0f, 1e-2f);
  EXPECT_LT(glm::distance(burst->position(), glm::vec3(at.x, 0.25f, at.z)), 1e-5f);
  EXPECT_LT(glm::distance(crackle->position(), at), 1e-5f);
  EXPECT_TRUE(burst->get<ParticleEmitter>()->isPlaying());
  EXPECT_TRUE(crackle->get<ParticleEmitter>()->isPlaying());
  // Another second shows that the parked spinner neither drifts nor bursts again.
  game.steps(60);
  EXPECT_EQ(y.node().position(), glm::vec3(0.0f, -5.0f, 0.0f));
  EXPECT_EQ(trace.of("clone", "name", "Burst").size(), 1u);
}

}  // namespace
}  // namespace fw::test
