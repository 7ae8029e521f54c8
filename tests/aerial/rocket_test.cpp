/*
 * These tests take two rocket components through setup, launch, flight, burst and report. A
 * template is adjusted first, then copied into the world, given one frame to set itself up, and
 * started with Boom. Positions and rotations are compared with values worked out from the previous
 * frame, while sounds, clones and sequences are read from the trace. The two components share the
 * template and launch helpers but differ in their starting pose and in how they play the report.
 */
#include <gtest/gtest.h>

#include "aerial/ping_pong.h"
#include "aerial/rocket.h"
#include "aerial/rocket_l.h"
#include "aerial_fixture.h"
#include "platform/core/euler.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

// Rocket { Pyrotechnics, rocket or RoсketL } ├─ Fitil { SoundSource } └─ Stick
class RocketTest : public AerialFixture {
 protected:
  // Works for either component, since both have the fields set here. Equal lifetime limits take
  // the chance out of the flight time, and 100 s keeps the burst out of tests that do not shorten
  // it. Returning the template's component lets a test change it before the copy is made.
  template <class R>
  R& rocketTemplate(const std::string& name = "Rocket") {
    Node& root = game.world.createTemplateNode(name);
    root.add<Pyrotechnics>();
    R& r = root.add<R>();
    game.world.createTemplateNode("Fitil", &root).add<SoundSource>();
    game.world.createTemplateNode("Stick", &root);
    r.fire = &emitter("Exhaust");
    r.boom = &emitter("Burst");
    r.smoke = &emitter("Puff");
    r.pos = {0.0f, -0.05f, 0.0f};
    r.max_speed = 30.0f;
    r.forward = 20.0f;
    r.LifeTimeMin = r.LifeTimeMax = 100.0f;
    r.VzletSound = clips("whoosh");
    r.BoomSound = clips("bang");
    return r;
  }
  // The step before Boom is needed because the first frame creates the exhaust and finds the
  // fuse's sound source, which Boom then uses. The result is the component of the placed copy, not
  // of the template.
  template <class R>
  R& launch(R& tmpl, const glm::vec3& at = glm::vec3(0.0f)) {
    Node& n = place(tmpl.node(), at);
    game.steps(1);
    R& r = *n.get<R>();
    r.Boom();
    return r;
  }
};

// The length of speeds also sets how many frames the test runs.
struct SpeedCase {
  const char* name;
  float forward;
  float maxSpeed;
  std::vector<float> speeds;  // after each frame of 0.1 s
};

class RocketSpeedTest : public RocketTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(RocketSpeedTest, SpeedClimbsUntilItReachesTheTopSpeedAndNeverFalls) {
  const SpeedCase& c = GetParam();
  // With frames of 0.1 s an acceleration of 5 adds 0.5 a frame, so a few frames cover the whole
  // climb.
  game.world.clock().setFixedFrameTime(0.1);
  rocket& tmpl = rocketTemplate<rocket>();
  tmpl.forward = c.forward;
  tmpl.max_speed = c.maxSpeed;
  rocket& r = launch(tmpl);
  const glm::vec3 start = r.node().position();
  for (size_t k = 0; k < c.speeds.size(); ++k) {
    game.steps(1);
    EXPECT_NEAR(r.speed, c.speeds[k], 1e-5f) << "frame " << k;
  }
  // Zero is already the top speed, so the rocket never accelerates and must not move, even though
  // it has been started.
  if (c.maxSpeed == 0.0f) {
    EXPECT_LT(glm::distance(r.node().position(), start), 1e-5f) << "stays at its launch point";
  }
}

// With a top speed of 0.8 the rate goes from 0 to 0.5, is still below the limit and goes to 1.0,
// and then holds there. It is not pulled back to 0.8.
INSTANTIATE_TEST_SUITE_P(Steps, RocketSpeedTest,
                         testing::Values(SpeedCase{"ReachesTheTop", 5.0f, 1.0f, {0.5f, 1.0f, 1.0f, 1.0f}},
                                         // The test comes before the step: one step past the top.
                                         SpeedCase{"OvershootsByOneStep", 5.0f, 0.8f, {0.5f, 1.0f, 1.0f, 1.0f}},
                                         SpeedCase{"NoTopSpeed", 5.0f, 0.0f, {0.0f, 0.0f, 0.0f}}),
                         [](const testing::TestParamInfo<SpeedCase>& i) { return std::string(i.param.name); });

TEST_F(RocketTest, FirstFrameLeansTheRocketAndDrawsTheWind) {
  rocket& tmpl = rocketTemplate<rocket>();
  // Equal limits leave one possible wind value, so both axes can be checked for exactly 10.
  tmpl.veterMin = tmpl.veterMax = 10.0f;
  Node& n = place(tmpl.node());
  game.steps(1);
  rocket& r = *n.get<rocket>();
  EXPECT_LE(std::abs(signedAngle(n.localEulerAngles().x)), 4.0f + 1e-3f);
  EXPECT_LE(std::abs(signedAngle(n.localEulerAngles().z)), 4.5f);
  EXPECT_LE(std::abs(signedAngle(n.localEulerAngles().y)), 30.5f);
  // The bounds above also admit a rocket that was not turned at all, so this line checks that some
  // lean was applied.
  EXPECT_NE(n.rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(r.anglex, 10.0f);
  EXPECT_FLOAT_EQ(r.anglez, 10.0f);
  EXPECT_EQ(r.Sound.get(), n.find("Fitil")->get<SoundSource>());
  ASSERT_TRUE(r.fire2);
  EXPECT_EQ(r.fire2->node().parent(), &n);
  EXPECT_EQ(r.fire2->node().localPosition(), tmpl.pos);
  EXPECT_FALSE(r.fire2->isPlaying());
  game.steps(30);
  EXPECT_EQ(n.position(), glm::vec3(0.0f)) << "it waits for Boom";
}

TEST_F(RocketTest, TheLightRocketKeepsItsTemplatePose) {
  RoсketL& tmpl = rocketTemplate<RoсketL>();
  tmpl.node().setLocalEulerAngles({0.0f, 20.0f, 0.0f});
  tmpl.veterMin = 2.0f;
  tmpl.veterMax = 6.0f;
  // No pose is passed here, so the copy starts from the template's own 20 degree yaw, and any lean
  // added on the first frame would show.
  Node& n = game.world.instantiateUnder(tmpl.node(), nullptr);
  game.steps(1);
  const RoсketL& r = *n.get<RoсketL>();
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1.
  EXPECT_LT(std::abs(std::abs(glm::dot(n.rotation(), eulerToQuat({0.0f, 20.0f, 0.0f}))) - 1.0f), 1e-6f);
  EXPECT_GE(r.anglex, 2.0f);
  EXPECT_LE(r.anglex, 6.0f);
  // Different values show that the wind is drawn separately for each axis.
  EXPECT_NE(r.anglex, r.anglez);
}

struct ExhaustCase {
  const char* name;
  bool lifeColor;
};

class ExhaustColourTest : public RocketTest, public testing::WithParamInterface<ExhaustCase> {};

// Both gradients are set in both cases, so the LifeColor flag alone decides which one reaches the
// exhaust.
TEST_P(ExhaustColourTest, TheExhaustTakesTheStartColourOrTheColourOverLifetime) {
  rocket& tmpl = rocketTemplate<rocket>();
  tmpl.LifeColor = GetParam().lifeColor;
  tmpl.FIRE_COLOR = ColorGradient::twoColors({1, 0.8f, 0.2f, 1}, {1, 0.2f, 0, 1});
  tmpl.LIFE_COLOR = ColorGradient::twoColors({0.2f, 0.4f, 1, 1}, {1, 0, 1, 0});
  Node& n = place(tmpl.node());
  game.steps(1);
  ParticleEmitter& exhaust = *n.get<rocket>()->fire2;
  if (GetParam().lifeColor) {
    EXPECT_TRUE(exhaust.colorOverLifetime().enabled);
    EXPECT_EQ(exhaust.colorOverLifetime().color, tmpl.LIFE_COLOR);
    EXPECT_EQ(exhaust.main().startColor, tmpl.fire->config.main.startColor) << "start colour untouched";
  } else {
    EXPECT_FALSE(exhaust.colorOverLifetime().enabled);
    EXPECT_EQ(exhaust.main().startColor, MinMaxGradient::overTime(tmpl.FIRE_COLOR));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ExhaustColourTest,
                         testing::Values(ExhaustCase{"StartColour", false}, ExhaustCase{"OverLifetime", true}),
                         [](const testing::TestParamInfo<ExhaustCase>& i) { return std::string(i.param.name); });

TEST_F(RocketTest, BoomLightsTheExhaustAndPlaysTheLiftOffOnTheFuseSource) {
  rocket& r = launch(rocketTemplate<rocket>());
  EXPECT_TRUE(r.start_);
  EXPECT_TRUE(r.fire2->isPlaying());
  const SoundSource& s = *r.Sound;
  EXPECT_EQ(s.clip->name, "whoosh");
  EXPECT_FLOAT_EQ(s.spatialBlend, 0.5f);
  EXPECT_FLOAT_EQ(s.minDistance, 10.0f);
  EXPECT_FLOAT_EQ(s.maxDistance, 350.0f);
  ASSERT_EQ(sounds("whoosh").size(), 1u);
  EXPECT_EQ(sounds("whoosh")[0]["path"], "Rocket/Fitil");
}

TEST_F(RocketTest, FlightWobblesOnTheSharedWaveAndDriftsWithTheWind) {
  rocket& tmpl = rocketTemplate<rocket>();
  tmpl.veterMin = tmpl.veterMax = 10.0f;
  rocket& r = launch(tmpl);
  for (int f = 0; f < 50; ++f) {
    // The pose and speed are saved before the step because the expected result is built from the
    // previous frame's state.
    const glm::quat before = r.node().rotation();
    const glm::vec3 from = r.node().position();
    const glm::vec3 up = r.node().up();
    const float speedBefore = r.speed;
    game.steps(1);
    const float dt = float(GameWorld::kDt);
    // pingPong runs between 0 and 0.3, so the wobble stays within 300 times 0.15, or 45 degrees
    // per second either way. A wave value of 0.05 gives 30. It reads the world clock and not the
    // time since launch, so rockets in the air together wobble in step.
    const float angle = 300.0f * (0.15f - pingPong(game.world.clock().time(), 0.3f));
    EXPECT_FLOAT_EQ(r.angle, angle);
    // The wind is added to the wobble rate on both axes. Multiplying on the right applies the turn
    // in the rocket's own frame.
    const glm::quat expected = before * eulerToQuat({(angle + 10.0f) * dt, 0.0f, (angle + 10.0f) * dt});
    EXPECT_GT(std::abs(glm::dot(r.node().rotation(), expected)), 1.0f - 1e-6f) << "frame " << f;
    // The move uses the up direction from before the turn but the speed from after the
    // acceleration. The first frame therefore reaches 20/60, about 0.33, and moves by that times
    // dt. Fifty frames stay short of the top speed of 30, which would take 90.
    EXPECT_LT(glm::distance(r.node().position(), from + up * (speedBefore + 20.0f * dt) * dt), 1e-4f);
  }
  EXPECT_LE(std::abs(r.angle), 45.0f);
}

TEST_F(RocketTest, TheBurstFollowsTheFlightAndTheRocketIsParkedBelowTheGround) {
  rocket& tmpl = rocketTemplate<rocket>();
  tmpl.LifeTimeMin = tmpl.LifeTimeMax = 1.01f;  // 61 frames of flight
  rocket& r = launch(tmpl, {0.5f, 0.0f, -1.0f});
  // 61 frames are about 1.017 s, just past the 1.01 s lifetime, yet the burst waits for the next
  // step.
  game.steps(61);
  EXPECT_FALSE(r.stop) << "the burst comes on the step after the flight time has run out";
  const glm::vec3 last = r.node().position();
  EXPECT_GT(last.y, 5.0f);
  game.steps(1);
  ASSERT_TRUE(r.stop);
  // The parking spot is fixed and keeps nothing of the launch point's x and z.
  EXPECT_EQ(r.node().position(), glm::vec3(0.0f, -2.0f, 0.0f));
  Node* burst = game.world.findPath("Burst");
  Node* puff = game.world.findPath("Puff");
  ASSERT_NE(burst, nullptr);
  ASSERT_NE(puff, nullptr);
  EXPECT_LT(glm::distance(burst->position(), last), 1e-4f);
  EXPECT_LT(glm::distance(puff->position(), last), 1e-4f);
  // Parking moves the rocket without turning it, so its angles at the burst can still be read
  // here. The burst takes them with 90 degrees off the pitch, while the puff stays unrotated.
  const glm::vec3 e = r.node().eulerAngles();
  EXPECT_GT(std::abs(glm::dot(burst->rotation(), eulerToQuat({e.x - 90.0f, e.y, e.z}))), 1.0f - 1e-6f);
  EXPECT_EQ(puff->rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_TRUE(burst->get<ParticleEmitter>()->isPlaying());
  EXPECT_FALSE(r.fire2->system().isEmitting());
  game.steps(30);
  EXPECT_EQ(r.node().position(), glm::vec3(0.0f, -2.0f, 0.0f));
  EXPECT_EQ(trace.of("clone", "name", "Burst").size(), 1u);
}

TEST_F(RocketTest, ARocketWithoutFlightTimeBurstsAtItsLaunchPoint) {
  rocket& tmpl = rocketTemplate<rocket>();
  tmpl.LifeTimeMin = tmpl.LifeTimeMax = 0.0f;
  rocket& r = launch(tmpl, {2.0f, 0.0f, 0.0f});
  // With no lifetime the burst comes on the first step after Boom, before the rocket has moved.
  game.steps(1);
  EXPECT_TRUE(r.stop);
  EXPECT_LT(glm::distance(game.world.findPath("Burst")->position(), glm::vec3(2.0f, 0.0f, 0.0f)), 1e-5f);
}

struct RocketReportCase {
  const char* name;
  bool crackle;
};

class RocketReportTest : public RocketTest, public testing::WithParamInterface<RocketReportCase> {};

TEST_P(RocketReportTest, TheReportComesAtOnceAndTheCrackleAfterItsWait) {
  rocket& tmpl = rocketTemplate<rocket>();
  tmpl.LifeTimeMin = tmpl.LifeTimeMax = 0.5f;
  tmpl.TreskWait = 0.5f;
  if (GetParam().crackle) tmpl.TreskSound = clips("crackle");
  rocket& r = launch(tmpl);
  while (!r.stop) game.steps(1);
  // The loop above ends in the very frame that sets stop, so the delay of the crackle can be
  // counted from here.
  const uint64_t burstFrame = game.frame();
  EXPECT_FALSE(r.Sound->isPlaying()) << "the lift-off sound is cut";
  ASSERT_EQ(sounds("bang").size(), 1u);
  EXPECT_EQ(sounds("bang")[0]["frame"].get<uint64_t>(), burstFrame);
  // The bang is a one-shot, which is why it can sound while the source itself reports that it is
  // not playing.
  EXPECT_TRUE(sounds("bang")[0]["once"].get<bool>());
  // Two seconds are four times the crackle's wait, long enough for an unwanted crackle to show up
  // in the case without one.
  game.steps(framesFor(2.0));
  const auto crackles = sounds("crackle");
  ASSERT_EQ(crackles.size(), GetParam().crackle ? 1u : 0u);
  if (GetParam().crackle) {
    EXPECT_EQ(int(crackles[0]["frame"].get<uint64_t>() - burstFrame), framesFor(0.5));
    EXPECT_EQ(crackles[0]["path"], "Rocket/Fitil") << "from the parked rocket's own source";
  }
  EXPECT_EQ(trace.of("sequence", "name", "Tresk").size(), GetParam().crackle ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Lists, RocketReportTest,
                         testing::Values(RocketReportCase{"WithCrackle", true}, RocketReportCase{"BangOnly", false}),
                         [](const testing::TestParamInfo<RocketReportCase>& i) { return std::string(i.param.name); });

class LightRocketReportTest : public RocketTest, public testing::WithParamInterface<RocketReportCase> {};

// Here the crackle takes the place of the bang instead of following it. BoomSound is filled in
// both cases, so a non-empty TreskSound wins, and the chosen clip is played as the source's own
// clip and not as a one-shot.
TEST_P(LightRocketReportTest, OneReportReplacesTheLiftOffSound) {
  RoсketL& tmpl = rocketTemplate<RoсketL>("Light");
  tmpl.LifeTimeMin = tmpl.LifeTimeMax = 0.5f;
  if (GetParam().crackle) tmpl.TreskSound = clips("crackle");
  RoсketL& r = launch(tmpl);
  while (!r.stop) game.steps(1);
  const std::string expected = GetParam().crackle ? "crackle" : "bang";
  EXPECT_EQ(r.Sound->clip->name, expected);
  ASSERT_EQ(sounds(expected).size(), 1u);
  EXPECT_FALSE(sounds(expected)[0]["once"].get<bool>());
  EXPECT_EQ(r.node().position(), glm::vec3(0.0f, -2.0f, 0.0f));
  game.steps(framesFor(2.0));
  EXPECT_EQ(sounds("bang").size() + sounds("crackle").size(), 1u) << "no second sound";
}

INSTANTIATE_TEST_SUITE_P(Lists, LightRocketReportTest,
                         testing::Values(RocketReportCase{"WithCrackle", true}, RocketReportCase{"BangOnly", false}),
                         [](const testing::TestParamInfo<RocketReportCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace fw::test
