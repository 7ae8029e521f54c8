/*
 * Steps a parent particle system whose particles start child systems, and checks where, when and
 * with what colour, speed and size the child particles appear. The tests build a parent that emits
 * nothing but one burst, attach a sub-emitter, then step with a fixed dt and read the child
 * through subEmitter(0); the last one attaches it to a system that already exists. Expected counts
 * and positions follow from rate, speed and elapsed time, so changing a lifetime, burst or step
 * size means working them out again.
 */
#include <gtest/gtest.h>

#include "particle_test_util.h"

namespace fw {
namespace {

using test::burst;
using test::quietConfig;
using test::run;

TEST(ParticleSubEmitters, OnDeathSpawnsAtTheDeathPosition) {
  ParticleConfig c = quietConfig();
  c.main.startSpeed = MinMaxCurve::constant(5.0f);
  c.main.startLifetime = MinMaxCurve::constant(0.5f);
  c.main.startColor = MinMaxGradient::color(glm::vec4(1, 0, 0, 1));
  c.emission.bursts = {burst(0.0f, 1)};
  ParticleSubEmitter pop;
  pop.trigger = SubEmitterTrigger::Death;
  pop.config = quietConfig();
  pop.config.main.duration = 0.1f;
  pop.config.emission.bursts = {burst(0.0f, 20)};
  pop.inheritColor = true;
  c.subEmitters.push_back(pop);
  ParticleSystem ps(c);
  ps.play();
  // 45 steps end at 0.45 s, just short of the 0.5 s lifetime, so the child system exists but must
  // still be empty. The next 10 steps carry the run past the death.
  run(ps, 0.45f, 0.01f);
  ASSERT_EQ(ps.subEmitterCount(), 1);
  EXPECT_EQ(ps.subEmitter(0).liveCount(), 0);
  run(ps, 0.1f, 0.01f);  // the parent died at 0.5 s, 2.5 units along +Z
  EXPECT_EQ(ps.liveCount(), 0);
  EXPECT_EQ(ps.subEmitter(0).liveCount(), 20);
  EXPECT_EQ(ps.liveCountWithSubEmitters(), 20);
  EXPECT_TRUE(ps.isPlaying());  // not looping, but the crackle is alive
  auto inst = test::instances(ps.subEmitter(0));
  for (const auto& in : inst) {
    // The parent moves 0.05 units per step, so this tolerance also catches a death position taken
    // one step early or late.
    EXPECT_NEAR(in.position.z, 2.5f, 1e-3f);
    EXPECT_NEAR(in.position.x, 0.0f, 1e-5f);
    EXPECT_EQ(in.color(), glm::vec4(1, 0, 0, 1));
  }
  DrawList list;
  ps.writeAllInstances(list, glm::mat4(1.0f));
  ASSERT_EQ(list.particles.size(), 1u);  // the dead parent writes nothing
  EXPECT_EQ(list.particles[0].instances.size(), 20u);
}

TEST(ParticleSubEmitters, OnDeathLaterBurstsFireFromTheSamePoint) {
  ParticleConfig c = quietConfig();
  c.main.startLifetime = MinMaxCurve::constant(0.2f);
  c.emission.bursts = {burst(0.0f, 2)};
  ParticleSubEmitter pop;
  pop.trigger = SubEmitterTrigger::Death;
  pop.config = quietConfig();
  pop.config.main.duration = 1.0f;
  // Both parents die at 0.2 s and each starts its own run of this schedule: 2 * 5 = 10 particles
  // by 0.3 s, then 2 * 3 = 6 more at about 0.7 s, which gives 16 by 0.8 s.
  pop.config.emission.bursts = {burst(0.0f, 5), burst(0.5f, 3)};
  c.subEmitters.push_back(pop);
  ParticleSystem ps(c);
  ps.play();
  glm::mat4 at = glm::translate(glm::mat4(1.0f), glm::vec3(0, 7, 0));
  run(ps, 0.3f, 0.01f, at);
  EXPECT_EQ(ps.subEmitter(0).liveCount(), 10);
  run(ps, 0.5f, 0.01f, glm::mat4(1.0f));  // the emitter moved away; the pops stay put (world)
  EXPECT_EQ(ps.subEmitter(0).liveCount(), 16);
  for (const auto& in : test::instances(ps.subEmitter(0))) EXPECT_NEAR(in.position.y, 7.0f, 1e-4f);
}

TEST(ParticleSubEmitters, OnBirthTrailFollowsItsParent) {
  ParticleConfig c = quietConfig();
  c.main.startSpeed = MinMaxCurve::constant(10.0f);
  c.main.startLifetime = MinMaxCurve::constant(1.0f);
  c.emission.bursts = {burst(0.0f, 1)};
  ParticleSubEmitter trail;
  trail.trigger = SubEmitterTrigger::Birth;
  trail.config = quietConfig();
  trail.config.main.looping = true;
  // Longer than the 1.6 s the test runs, so no trail particle expires and the live count equals
  // the number emitted.
  trail.config.main.startLifetime = MinMaxCurve::constant(5.0f);
  trail.config.emission.rateOverTime = MinMaxCurve::constant(100.0f);
  c.subEmitters.push_back(trail);
  ParticleSystem ps(c);
  ps.play();
  run(ps, 0.5f, 0.02f);
  auto parent = test::instances(ps);
  ASSERT_EQ(parent.size(), 1u);
  float headZ = parent[0].position.z;
  EXPECT_NEAR(headZ, 5.0f, 0.01f);
  const ParticleSystem& child = ps.subEmitter(0);
  // 100 per second over 0.5 s gives 50; the slack of one allows for rounding at the edge of a
  // step.
  EXPECT_NEAR(child.liveCount(), 50, 1);
  // Trail points lie on the parent's path, evenly spaced (0.1 units at 100/s and speed 10),
  // including between frames (0.2 units per frame).
  std::vector<float> zs;
  for (const auto& in : test::instances(child)) {
    EXPECT_NEAR(in.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(in.position.y, 0.0f, 1e-5f);
    EXPECT_LE(in.position.z, headZ + 1e-4f);
    zs.push_back(in.position.z);
  }
  // Sorted by distance so that neighbours can be compared without relying on the order of the
  // instances.
  std::sort(zs.begin(), zs.end());
  for (size_t i = 1; i < zs.size(); ++i) EXPECT_NEAR(zs[i] - zs[i - 1], 0.1f, 0.01f);
  EXPECT_GT(zs.back(), headZ - 0.11f);
  // The trail stops when the parent dies; its particles live on.
  run(ps, 0.6f, 0.02f);
  EXPECT_EQ(ps.liveCount(), 0);
  // The parent lived 1.0 s of the 1.1 s run so far, so about 100 were emitted. Had emission gone
  // on, the next 0.5 s would add some 50 more.
  EXPECT_NEAR(child.liveCount(), 100, 1);
  int settled = child.liveCount();
  run(ps, 0.5f, 0.02f);
  EXPECT_EQ(child.liveCount(), settled);
}

TEST(ParticleSubEmitters, OnBirthInheritsVelocityAndSize) {
  ParticleConfig c = quietConfig();
  c.main.startSpeed = MinMaxCurve::constant(4.0f);
  c.main.startSize = MinMaxCurve::constant(3.0f);
  c.emission.bursts = {burst(0.0f, 1)};
  ParticleSubEmitter trail;
  trail.trigger = SubEmitterTrigger::Birth;
  trail.config = quietConfig();
  trail.config.emission.bursts = {burst(0.0f, 1)};
  trail.inheritVelocity = 0.5f;
  trail.inheritSize = true;
  c.subEmitters.push_back(trail);
  ParticleSystem ps(c);
  ps.play();
  run(ps, 0.1f, 0.01f);
  auto child = test::instances(ps.subEmitter(0));
  ASSERT_EQ(child.size(), 1u);  // the child's burst at its time 0 fires once per parent
  // The child's own start speed is 0, so all of this is inherited: 0.5 * 4 = 2.
  EXPECT_NEAR(child[0].velocity().z, 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(child[0].size(), 3.0f);
}

TEST(ParticleSubEmitters, ChangingTheListRebuildsChildren) {
  ParticleConfig c = quietConfig();
  ParticleSystem ps(c);
  EXPECT_EQ(ps.subEmitterCount(), 0);
  ParticleSubEmitter s;
  s.config = quietConfig();
  // The list is edited on a system already built with no children; one step is enough for the
  // count to follow, without play().
  ps.config().subEmitters.push_back(s);
  ps.simulate(0.01f, glm::mat4(1.0f));
  EXPECT_EQ(ps.subEmitterCount(), 1);
}

}  // namespace
}  // namespace fw
