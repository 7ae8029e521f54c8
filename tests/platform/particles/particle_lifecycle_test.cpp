// play / stop / isPlaying / isStopped transitions, lifetime death, runtime changes, determinism.
#include <gtest/gtest.h>

#include "particle_test_util.h"

namespace fw {
namespace {

using test::burst;
using test::quietConfig;
using test::run;

// A system that has never played counts as stopped, and playOnAwake starts it in the constructor
// without a call to play.
TEST(ParticleLifecycle, NotPlayingUntilPlayUnlessPlayOnAwake) {
  ParticleConfig c = quietConfig();
  ParticleSystem idle(c);
  EXPECT_FALSE(idle.isPlaying());
  EXPECT_TRUE(idle.isStopped());
  c.main.playOnAwake = true;
  ParticleSystem awake(c);
  EXPECT_TRUE(awake.isPlaying());
  EXPECT_FALSE(awake.isStopped());
}

TEST(ParticleLifecycle, ParticlesDieAtTheirLifetime) {
  ParticleConfig c = quietConfig();
  c.main.startLifetime = MinMaxCurve::constant(0.5f);
  c.emission.bursts = {burst(0.0f, 10)};
  ParticleSystem ps(c);
  ps.play();
  // The checks stand at 0.48 s and 0.52 s, two steps either side of the 0.5 s lifetime, so
  // rounding in the summed steps cannot tip them.
  run(ps, 0.48f, 0.01f);
  EXPECT_EQ(ps.liveCount(), 10);
  run(ps, 0.04f, 0.01f);
  EXPECT_EQ(ps.liveCount(), 0);
}

TEST(ParticleLifecycle, RandomLifetimesDieInAnyOrder) {
  // Swap-remove keeps exactly the particles whose age is below their lifetime.
  ParticleConfig c = quietConfig();
  c.main.startLifetime = MinMaxCurve::between(0.1f, 1.0f);
  c.main.startSpeed = MinMaxCurve::between(0.0f, 3.0f);
  c.main.startColor = MinMaxGradient::twoColors(glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1));
  c.shape.enabled = true;
  c.shape.type = EmitterShape::Sphere;
  c.emission.bursts = {burst(0.0f, 5000)};
  ParticleSystem ps(c, 11);
  ps.play();
  // The single burst is the only source of births, so from 5000 the count can only fall or hold.
  int last = 5000;
  // 120 steps of 0.01 s make 1.2 s, past the longest lifetime of 1.0 s, so the storage must end
  // empty.
  for (int i = 0; i < 120; ++i) {
    ps.simulate(0.01f, glm::mat4(1.0f));
    const ParticleStorage& st = ps.particles();
    // Ages are held against the longest lifetime a particle can draw, 1.0 s, which holds for every
    // survivor whatever its own lifetime.
    for (int k = 0; k < st.size(); ++k) ASSERT_LT(st.get(ParticleStorage::Age, k), 1.0f);
    EXPECT_LE(ps.liveCount(), last);
    last = ps.liveCount();
    for (const ParticleInstance& in : test::instances(ps)) {
      // Removal moves particles between slots, so the instances are read after each step to catch
      // a slot left with stale or broken values.
      ASSERT_TRUE(std::isfinite(in.position.x) && std::isfinite(in.color().a));
      ASSERT_GE(in.color().a, 0.0f);
    }
  }
  EXPECT_EQ(ps.liveCount(), 0);
}

// Three states end at different times: isEmitting goes false when the duration is over, while
// isPlaying stays true and isStopped false until the last particle has died.
TEST(ParticleLifecycle, NonLoopingPlaysUntilDurationAndLastDeath) {
  ParticleConfig c = quietConfig();
  c.main.duration = 1.0f;
  c.main.startLifetime = MinMaxCurve::constant(0.5f);
  c.emission.rateOverTime = MinMaxCurve::constant(20.0f);
  ParticleSystem ps(c);
  ps.play();
  run(ps, 0.9f, 0.01f);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_TRUE(ps.isEmitting());
  run(ps, 0.3f, 0.01f);  // 1.2 s: duration over, particles still alive
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FALSE(ps.isStopped());
  EXPECT_GT(ps.liveCount(), 0);
  run(ps, 0.4f, 0.01f);  // 1.6 s: the last one (born just before 1.0) has died
  EXPECT_EQ(ps.liveCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.isStopped());
}

TEST(ParticleLifecycle, StopEndsEmissionAndLiveParticlesFinish) {
  ParticleConfig c = quietConfig();
  c.main.looping = true;
  c.main.startLifetime = MinMaxCurve::constant(0.5f);
  c.emission.rateOverTime = MinMaxCurve::constant(100.0f);
  ParticleSystem ps(c);
  ps.play();
  run(ps, 0.3f, 0.01f);
  int before = ps.liveCount();
  EXPECT_GT(before, 0);
  ps.stop();
  // An explicit stop clears isPlaying at once, unlike running out of duration, where it stays true
  // until the last death. Code waiting for the effect to vanish has to ask isStopped.
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_FALSE(ps.isStopped());  // not playing, but particles alive
  ps.simulate(0.01f, glm::mat4(1.0f));
  EXPECT_LE(ps.liveCount(), before);  // nothing new
  // This takes the time since stop to 0.51 s, so even a particle born just before it has outlived
  // its 0.5 s.
  run(ps, 0.5f, 0.01f);
  EXPECT_EQ(ps.liveCount(), 0);
  EXPECT_TRUE(ps.isStopped());
}

TEST(ParticleLifecycle, PlayRestartsAndArmsBurstsAgain) {
  ParticleConfig c = quietConfig();
  c.emission.bursts = {burst(0.0f, 7)};
  ParticleSystem ps(c);
  ps.play();
  run(ps, 0.5f, 0.01f);
  EXPECT_EQ(ps.liveCount(), 7);
  // A second play sets the clock back to zero and arms the burst again but leaves the live
  // particles alone, hence 7 + 7 = 14 after the next step.
  ps.play();
  EXPECT_DOUBLE_EQ(ps.time(), 0.0);
  ps.simulate(0.01f, glm::mat4(1.0f));
  EXPECT_EQ(ps.liveCount(), 14);  // the first particles are kept
}

TEST(ParticleLifecycle, MainModuleChangesApplyToNewParticles) {
  ParticleConfig c = quietConfig();
  c.main.looping = true;
  c.emission.rateOverTime = MinMaxCurve::constant(100.0f);
  ParticleSystem ps(c);
  ps.play();
  run(ps, 0.1f, 0.01f);
  // The count before the change is kept so that the end of the test can show that exactly these
  // particles were left untouched.
  int old = ps.liveCount();
  ps.main().startRotation.setConstant(30.0f);
  ps.main().startColor.setColor(glm::vec4(1, 0, 0, 1));
  ps.main().startSize.setConstant(2.5f);
  ps.main().startSizeMultiplier = 2.0f;
  run(ps, 0.1f, 0.01f);
  auto inst = test::instances(ps);
  int rotated = 0;
  for (size_t i = 0; i < inst.size(); ++i) {
    // The start rotation serves as the mark of a new particle: those born after the change carry
    // the encoded 30 degrees, the older ones a turn of 0.
    bool isNew = inst[i].turn == ParticleInstance::turnOf(30.0f);
    rotated += isNew;
    if (isNew) {
      EXPECT_EQ(inst[i].color(), glm::vec4(1, 0, 0, 1));
      // The multiplier applies on top of the curve: 2.5 × 2 = 5.
      EXPECT_FLOAT_EQ(inst[i].size(), 5.0f);
    } else {
      EXPECT_EQ(inst[i].turn, 0);
      EXPECT_EQ(inst[i].color(), glm::vec4(1.0f));  // the old particles keep their start colour
      EXPECT_FLOAT_EQ(inst[i].size(), 1.0f);
    }
  }
  EXPECT_EQ(int(inst.size()) - rotated, old);
  EXPECT_GT(rotated, 0);
  // And the rate itself.
  ps.emission().rateOverTime.setConstant(0.0f);
  int now = ps.liveCount();
  // At the old rate this half second would add about 50 particles.
  run(ps, 0.5f, 0.01f);
  EXPECT_EQ(ps.liveCount(), now);
}

TEST(ParticleLifecycle, LocalSpaceMovesWithTheEmitterWorldSpaceDoesNot) {
  ParticleConfig c = quietConfig();
  c.emission.bursts = {burst(0.0f, 3)};
  glm::mat4 at0(1.0f), at10 = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
  for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
    c.main.simulationSpace = space;
    ParticleSystem ps(c);
    ps.play();
    ps.simulate(0.01f, at0);
    ps.simulate(0.01f, at10);  // the emitter moved
    // The matrix passed here places local particles in the world, so it must be the emitter's
    // latest one. Particles born at the origin then show at x = 10 in local space and stay at 0 in
    // world space.
    auto inst = test::instances(ps, at10);
    ASSERT_EQ(inst.size(), 3u);
    float expected = space == SimulationSpace::Local ? 10.0f : 0.0f;
    for (const auto& in : inst) EXPECT_NEAR(in.position.x, expected, 1e-5f);
  }
}

TEST(ParticleLifecycle, LocalSpaceRotatesVelocityAndGravityStaysWorldDown) {
  ParticleConfig c = quietConfig();
  c.main.simulationSpace = SimulationSpace::Local;
  c.main.startSpeed = MinMaxCurve::constant(1.0f);
  c.main.gravityModifier = 1.0f;
  c.emission.bursts = {burst(0.0f, 1)};
  // Emitter turned so its +Z points along world +X.
  glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
  ParticleSystem ps(c);
  ps.play();
  // The emitter's turn carries the start speed of 1 from its +Z to world +X. Gravity acts along
  // world down, so after 1 s the y velocity is -9.81; gravity applied in the emitter's own axes by
  // mistake would show up in other components under a less symmetric turn.
  run(ps, 1.0f, 0.01f, turned);
  auto inst = test::instances(ps, turned);
  ASSERT_EQ(inst.size(), 1u);
  // To the instance's half-float precision.
  EXPECT_NEAR(inst[0].velocity().x, 1.0f, 1e-4f);
  // Half floats between 8 and 16 lie 1/128 apart, so this component needs a wider tolerance than
  // the other two.
  EXPECT_NEAR(inst[0].velocity().y, -9.81f, 9.81f / 1024.0f);
  EXPECT_NEAR(inst[0].velocity().z, 0.0f, 1e-4f);
}

TEST(ParticleLifecycle, WorldSpaceBirthsFollowTheEmitterPathWithinAStep) {
  ParticleConfig c = quietConfig();
  c.main.looping = true;
  c.emission.rateOverTime = MinMaxCurve::constant(10.0f);
  ParticleSystem ps(c);
  ps.play();
  // This short step gives the emitter a known earlier position, the start of the path along which
  // the next step spreads its births.
  ps.simulate(0.01f, glm::mat4(1.0f));
  // One second of emission while the emitter jumps 10 units: births spread along the way.
  ps.simulate(1.0f, glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
  auto inst = test::instances(ps);
  ASSERT_GE(inst.size(), 9u);
  float lo = 1e9f, hi = -1e9f;
  // Ten births a second over a 10 unit move land about one unit apart. Births clumped at either
  // end of the path would fail one of the two bounds.
  for (const auto& in : inst) lo = std::min(lo, in.position.x), hi = std::max(hi, in.position.x);
  EXPECT_LT(lo, 2.0f);
  EXPECT_GT(hi, 8.0f);
}

// Turns on many features at once for the determinism tests: random ranges, repeated bursts,
// damping, a texture sheet, and sub-emitters on both birth and death. A random draw made out of
// order in one of them can then show up in the state hash.
ParticleConfig busyConfig() {
  ParticleConfig c;
  c.main.playOnAwake = true;
  c.main.startLifetime = MinMaxCurve::between(0.2f, 1.5f);
  c.main.startSpeed = MinMaxCurve::between(1.0f, 6.0f);
  c.main.startSize = MinMaxCurve::between(0.1f, 0.4f);
  c.main.startRotation = MinMaxCurve::between(0.0f, 360.0f);
  c.main.startColor = MinMaxGradient::twoColors(glm::vec4(1, 0.5f, 0, 1), glm::vec4(1, 1, 0.5f, 1));
  c.main.gravityModifier = 0.5f;
  c.main.simulationSpace = SimulationSpace::World;
  c.emission.rateOverTime = MinMaxCurve::between(50.0f, 150.0f);
  c.emission.bursts = {burst(0.2f, 40, 3, 0.3f)};
  c.shape.type = EmitterShape::Sphere;
  c.velocityDamping.enabled = true;
  c.velocityDamping.drag = 0.7f;
  c.textureSheet.enabled = true;
  c.textureSheet.columns = c.textureSheet.rows = 4;
  c.textureSheet.startFrame = MinMaxCurve::between(0.0f, 1.0f);
  ParticleSubEmitter crackle;
  crackle.trigger = SubEmitterTrigger::Death;
  crackle.config.main.startLifetime = MinMaxCurve::between(0.1f, 0.3f);
  crackle.config.main.duration = 0.2f;
  crackle.config.shape.type = EmitterShape::Sphere;
  // With the rate at zero a dying particle's crackle comes from its two bursts alone, 3 + 2
  // births. The second, at 0.1 s, falls inside the 0.2 s duration.
  crackle.config.emission.rateOverTime = MinMaxCurve::constant(0.0f);
  crackle.config.emission.bursts = {burst(0.0f, 3), burst(0.1f, 2)};
  crackle.inheritColor = true;
  c.subEmitters.push_back(crackle);
  ParticleSubEmitter trail;
  trail.trigger = SubEmitterTrigger::Birth;
  trail.config.main.startLifetime = MinMaxCurve::constant(0.3f);
  trail.config.main.startSpeed = MinMaxCurve::constant(0.0f);
  trail.config.emission.rateOverTime = MinMaxCurve::constant(20.0f);
  c.subEmitters.push_back(trail);
  return c;
}

// Runs a fresh system from a seed with a moving emitter and two alternating step lengths, and
// returns its state hash. 200 steps cover about 3.9 s, well past the longest lifetime of 1.5 s, so
// births, deaths and reused storage all take part.
uint64_t hashAfter(uint64_t seed, int steps) {
  ParticleSystem ps(busyConfig(), seed);
  glm::mat4 m(1.0f);
  for (int i = 0; i < steps; ++i) {
    m = glm::translate(glm::mat4(1.0f), glm::vec3(0.01f * float(i), 0.0f, 0.0f));
    ps.simulate(i % 3 == 0 ? 0.016f : 0.021f, m);
  }
  return ps.stateHash();
}

TEST(ParticleLifecycle, SameSeedAndStepsGiveIdenticalState) {
  uint64_t a = hashAfter(99, 200), b = hashAfter(99, 200);
  EXPECT_EQ(a, b);
  // The hash must also change with the seed and with one extra step; otherwise a hash that ignored
  // the state would pass the equality above.
  EXPECT_NE(a, hashAfter(100, 200));
  EXPECT_NE(a, hashAfter(99, 201));
}

TEST(ParticleLifecycle, ReseedingReproducesARun) {
  ParticleSystem a(busyConfig(), 5), b(busyConfig(), 6);
  // playOnAwake has already started both systems, b with seed 6. The new seed is set before play,
  // and both systems get the same play call so that they restart alike.
  b.setSeed(5);
  b.play();
  a.play();
  for (int i = 0; i < 100; ++i) a.simulate(0.016f, glm::mat4(1.0f)), b.simulate(0.016f, glm::mat4(1.0f));
  EXPECT_EQ(a.stateHash(), b.stateHash());
  // Shows that sub-emitter particles were alive at the end, so the matching hashes do not come
  // from a run in which the sub-emitters did nothing.
  EXPECT_GT(a.liveCountWithSubEmitters(), a.liveCount());
}

}  // namespace
}  // namespace fw
