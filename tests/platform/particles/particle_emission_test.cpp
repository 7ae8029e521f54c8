// Emission scheduling and burst/rate semantics through the system.
#include <gtest/gtest.h>

#include <cmath>

#include "particle_test_util.h"
#include "platform/particles/particle_emission.h"

namespace fw {
namespace {

using test::burst;
using test::quietConfig;
using test::run;

// The count is read after the first step and again after 2 s more. Staying at 50 rules out both a
// second firing and an early death, so the test relies on quietConfig giving a lifetime longer
// than the run.
TEST(ParticleEmission, BurstFiresItsCountOnce) {
  ParticleConfig c = quietConfig();
  c.emission.bursts = {burst(0.0f, 50)};
  ParticleSystem ps(c);
  ps.play();
  ps.simulate(0.016f, glm::mat4(1.0f));
  EXPECT_EQ(ps.liveCount(), 50);
  run(ps, 2.0f, 0.016f);
  EXPECT_EQ(ps.liveCount(), 50);
}

TEST(ParticleEmission, BurstCountRangeAndCycles) {
  ParticleConfig c = quietConfig();
  // The count of 0 passed here is only a placeholder: countMin and countMax below replace it with
  // a range of 40 to 60 births per firing. The last two arguments ask for three firings 0.1 s
  // apart.
  ParticleConfig::Burst b = burst(0.1f, 0, 3, 0.1f);
  b.countMin = 40;
  b.countMax = 60;
  c.emission.bursts = {b};
  ParticleSystem ps(c, 7);
  ps.play();
  run(ps, 0.09f, 0.01f);
  EXPECT_EQ(ps.liveCount(), 0);  // first firing at 0.1 s
  run(ps, 0.02f, 0.01f);
  EXPECT_GE(ps.liveCount(), 40);
  EXPECT_LE(ps.liveCount(), 60);
  run(ps, 0.3f, 0.01f);  // firings at 0.1, 0.2, 0.3 and no more
  // Three firings of 40 to 60 births sum to between 120 and 180, whatever each one draws.
  EXPECT_GE(ps.liveCount(), 120);
  EXPECT_LE(ps.liveCount(), 180);
  int after = ps.liveCount();
  run(ps, 1.0f, 0.01f);
  EXPECT_EQ(ps.liveCount(), after);
}

TEST(ParticleEmission, BurstsFireOncePerLoopCycle) {
  ParticleConfig c = quietConfig();
  c.main.duration = 1.0f;
  c.main.looping = true;
  c.emission.bursts = {burst(0.0f, 10), burst(0.5f, 1)};
  ParticleSystem ps(c);
  ps.play();
  // The run ends past the 0.5 s burst of the third cycle, at 2.5 s, and before the fourth cycle
  // opens at 3.0 s.
  run(ps, 2.6f, 0.02f);  // cycles starting at 0, 1, 2: 3 × (10 + 1)
  EXPECT_EQ(ps.liveCount(), 33);
  // One big step over several cycles still fires each cycle's bursts once.
  ParticleSystem big(c);
  big.play();
  // The same six firings are due by 2.75 s, so the total must match the run in small steps. A
  // scheduler that looked only at the cycle it lands in would lose the earlier ones.
  big.simulate(2.75f, glm::mat4(1.0f));
  EXPECT_EQ(big.liveCount(), 33);
}

TEST(ParticleEmission, RateAccumulatesFractionsOverUnevenSteps) {
  ParticleConfig c = quietConfig();
  // The duration is far longer than the run, so neither an end of emission nor a loop disturbs the
  // accumulator.
  c.main.duration = 100.0f;
  c.emission.rateOverTime = MinMaxCurve::constant(10.0f);
  ParticleSystem ps(c);
  ps.play();
  // The ten steps sum to 1 s, so three rounds make 3 s and 30 births. Several steps are worth less
  // than one birth: after the first two t is 0.063 and nothing is born, and after the fourth t is
  // 0.264 and two are.
  const float steps[] = {0.013f, 0.05f, 0.001f, 0.2f, 0.036f, 0.0007f, 0.3f, 0.0993f, 0.15f, 0.15f};
  double t = 0.0;
  for (int round = 0; round < 3; ++round) {
    for (float dt : steps) {
      ps.simulate(dt, glm::mat4(1.0f));
      t += dt;
      // floor(rate · t), allowing for float rounding right at an integer
      double expected = 10.0 * t;
      int n = ps.liveCount();
      // Right at a whole number either neighbour passes: at t = 0.3 the two floors give 3 and 2.
      // Away from one they agree, so a lost or doubled birth still fails.
      EXPECT_TRUE(n == int(std::floor(expected + 1e-4)) || n == int(std::floor(expected - 1e-4)))
          << "t=" << t << " n=" << n;
    }
  }
  EXPECT_NEAR(ps.liveCount(), 30, 1);
}

TEST(ParticleEmission, RateBirthsSpreadAcrossTheStep) {
  // Ten births in one 1-second step carry ages 0.0..0.9 s: a moving emitter does not clump them.
  ParticleConfig::EmissionModule e;
  e.rateOverTime = MinMaxCurve::constant(10.0f);
  float accum = 0.0f;
  ParticleRng rng(1);
  std::vector<EmitEvent> out;
  // The scheduler is called directly because the system exposes counts, not birth times. The step
  // covers the first second, and the limit of 1000 is far above the ten births due.
  scheduleEmission(e, 5.0f, true, 0.0, 1.0, accum, rng, out, 1000);
  ASSERT_EQ(out.size(), 10u);
  // A birth comes when the accumulator reaches a whole number, so the first is at 0.1 s and the
  // last at 1.0 s, the very end of the step, which still counts.
  for (size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(out[k].time, 0.1 * double(k + 1), 1e-6);
}

// A rate far past what the emitter can hold schedules no more births than it has room for,
// in the scheduler and through a system stepped at a fixed frame time.
TEST(ParticleEmission, HugeRateIsBoundedByTheEmittersRoom) {
  ParticleConfig::EmissionModule e;
  e.rateOverTime = MinMaxCurve::constant(1e12f);
  float accum = 0.0f;
  ParticleRng rng(1);
  std::vector<EmitEvent> out;
  // About 1.7e10 births are due in this step, more than a 32-bit int can hold, so the limit has to
  // apply before the number is used as a count or a size.
  scheduleEmission(e, 5.0f, true, 0.0, 1.0 / 60.0, accum, rng, out, 500);
  EXPECT_EQ(out.size(), 500u);
  out.clear();
  // With no room left nothing may be scheduled, even though accum carries over from the call
  // above.
  scheduleEmission(e, 5.0f, true, 0.0, 1.0 / 60.0, accum, rng, out, 0);
  EXPECT_TRUE(out.empty());

  ParticleConfig c = quietConfig();
  c.main.maxParticles = 2000;
  c.main.startLifetime = MinMaxCurve::constant(10.0f);
  c.emission.rateOverTime = MinMaxCurve::constant(1e12f);
  ParticleSystem ps(c);
  ps.play();
  // The first step fills all 2000 places. With 10 s lifetimes none come free, so the later steps
  // run against a full emitter and must leave the count alone.
  for (int i = 0; i < 3; ++i) {
    ps.simulate(1.0f / 60.0f, glm::mat4(1.0f));
    EXPECT_EQ(ps.liveCount(), 2000);
  }
}

TEST(ParticleEmission, NonLoopingEmitsNothingAfterDuration) {
  ParticleConfig c = quietConfig();
  c.main.duration = 1.0f;
  c.emission.rateOverTime = MinMaxCurve::constant(100.0f);
  c.emission.bursts = {burst(1.0f, 50)};  // at the very end: never fires
  ParticleSystem ps(c);
  ps.play();
  run(ps, 2.0f, 0.01f);
  // 100 births per second for 1 s give 100. The burst at the end would make it 150, far outside
  // the tolerance.
  EXPECT_NEAR(ps.liveCount(), 100, 1);
  EXPECT_FALSE(ps.isEmitting());
}

TEST(ParticleEmission, MaxParticlesCapsAndStorageGrowsForBigBursts) {
  ParticleConfig c = quietConfig();
  c.main.maxParticles = 100;
  c.emission.bursts = {burst(0.0f, 1000)};
  ParticleSystem capped(c);
  capped.play();
  capped.simulate(0.01f, glm::mat4(1.0f));
  EXPECT_EQ(capped.liveCount(), 100);

  // The burst now fits under the cap, so all 150000 must be stored and written out as instances,
  // one for each particle.
  c.main.maxParticles = 200000;
  c.emission.bursts = {burst(0.0f, 150000)};
  ParticleSystem big(c);
  big.play();
  big.simulate(0.01f, glm::mat4(1.0f));
  EXPECT_EQ(big.liveCount(), 150000);
  EXPECT_EQ(test::instances(big).size(), 150000u);
}

TEST(ParticleEmission, StartDelayHoldsEmissionBack) {
  ParticleConfig c = quietConfig();
  c.main.startDelay = MinMaxCurve::constant(0.5f);
  c.emission.bursts = {burst(0.0f, 5)};
  ParticleSystem ps(c);
  ps.play();
  // At 0.4 s the 0.5 s delay still holds. The system already counts as playing, so a caller
  // polling isPlaying does not take a waiting effect for a finished one.
  run(ps, 0.4f, 0.05f);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.liveCount(), 0);
  // Burst times count from the end of the delay: a burst at 0 fires once 0.5 s have passed.
  run(ps, 0.2f, 0.05f);
  EXPECT_EQ(ps.liveCount(), 5);
}

TEST(ParticleEmission, ShapesEmitWhereTheySay) {
  ParticleRng rng(3);
  // One module is reused for all the shapes, so a field not set again carries over: the hemisphere
  // keeps the sphere's radius of 2.
  ParticleConfig::ShapeModule s;
  s.type = EmitterShape::Sphere;
  s.radius = 2.0f;
  s.emitFrom = EmitFrom::Surface;
  for (int i = 0; i < 200; ++i) {
    ShapeSample p = sampleShape(s, rng);
    EXPECT_NEAR(glm::length(p.position), 2.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(p.position), p.direction), 1.0f, 1e-4f);
  }
  s.type = EmitterShape::Hemisphere;
  s.emitFrom = EmitFrom::Volume;
  for (int i = 0; i < 200; ++i) {
    ShapeSample p = sampleShape(s, rng);
    EXPECT_LE(glm::length(p.position), 2.0f + 1e-4f);
    EXPECT_GE(p.direction.z, 0.0f);
  }
  s.type = EmitterShape::Cone;
  s.angle = 30.0f;
  s.radius = 0.0f;
  for (int i = 0; i < 200; ++i) {
    ShapeSample p = sampleShape(s, rng);
    // The angle is measured from the +Z axis to the side of the cone, so at 30 degrees no
    // direction has a z below cos 30°, about 0.866.
    EXPECT_GE(p.direction.z, std::cos(glm::radians(30.0f)) - 1e-4f);
  }
  s.type = EmitterShape::Circle;
  s.radius = 1.0f;
  s.emitFrom = EmitFrom::Surface;
  for (int i = 0; i < 50; ++i) {
    ShapeSample p = sampleShape(s, rng);
    EXPECT_FLOAT_EQ(p.position.z, 0.0f);
    EXPECT_NEAR(glm::length(p.position), 1.0f, 1e-4f);
  }
  s.type = EmitterShape::Box;
  // The box size is its full extent, so positions reach 1, 2 and 3 from the centre.
  s.boxSize = glm::vec3(2.0f, 4.0f, 6.0f);
  s.emitFrom = EmitFrom::Volume;
  for (int i = 0; i < 200; ++i) {
    ShapeSample p = sampleShape(s, rng);
    EXPECT_LE(std::abs(p.position.x), 1.0f);
    EXPECT_LE(std::abs(p.position.y), 2.0f);
    EXPECT_LE(std::abs(p.position.z), 3.0f);
    EXPECT_EQ(p.direction, glm::vec3(0, 0, 1));
  }
  s.emitFrom = EmitFrom::Surface;
  for (int i = 0; i < 200; ++i) {
    ShapeSample p = sampleShape(s, rng);
    // A surface point has at least one coordinate at its half extent; the other two may lie
    // anywhere on that face.
    bool onFace = std::abs(std::abs(p.position.x) - 1.0f) < 1e-5f || std::abs(std::abs(p.position.y) - 2.0f) < 1e-5f ||
                  std::abs(std::abs(p.position.z) - 3.0f) < 1e-5f;
    EXPECT_TRUE(onFace);
  }
}

TEST(ParticleEmission, ShapeRotationTurnsTheDirection) {
  ParticleConfig c = quietConfig();
  c.shape.enabled = true;
  c.shape.type = EmitterShape::Box;
  // A box of no size puts the birth at one point, and a box emits along +Z, so the rotation alone
  // decides where the velocity points.
  c.shape.boxSize = glm::vec3(0.0f);
  c.shape.rotation = glm::vec3(-90.0f, 0.0f, 0.0f);  // +Z turned to +Y
  c.main.startSpeed = MinMaxCurve::constant(2.0f);
  c.emission.bursts = {burst(0.0f, 1)};
  ParticleSystem ps(c);
  ps.play();
  ps.simulate(0.01f, glm::mat4(1.0f));
  auto inst = test::instances(ps);
  ASSERT_EQ(inst.size(), 1u);
  EXPECT_NEAR(inst[0].velocity().y, 2.0f, 1e-5f);
  EXPECT_NEAR(inst[0].velocity().z, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace fw
