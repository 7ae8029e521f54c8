// Thinning births under a frame budget: nothing changes at a full budget, small sparks and smoke
// give up more than large stars, a lone particle is never dropped, and sub-emitters follow.
#include <gtest/gtest.h>

#include "particle_test_util.h"
#include "platform/particles/particle_emission.h"

namespace fw {
namespace {

using test::burst;
using test::quietConfig;

// A burst and a steady rate of particles `size` wide, each dying into a burst of sparks.
ParticleConfig showerOf(float size) {
  ParticleConfig c = quietConfig();
  c.main.startSize = MinMaxCurve::constant(size);
  c.main.startLifetime = MinMaxCurve::constant(0.5f);
  c.emission.rateOverTime = MinMaxCurve::constant(100.0f);
  c.emission.bursts.push_back(burst(0.0f, 200));
  ParticleSubEmitter pop;
  pop.config = quietConfig();
  pop.config.main.startSize = MinMaxCurve::constant(0.03f);
  pop.config.emission.bursts.push_back(burst(0.0f, 10));
  c.subEmitters.push_back(pop);
  return c;
}

// Births over one second of emission: the system's own (alive, they outlive the run) and its
// sub-emitter's.
struct Births {
  int own = 0, sparks = 0;
};
Births birthsUnder(float budget, float size) {
  ParticleConfig c = showerOf(size);
  c.main.startLifetime = MinMaxCurve::constant(100.0f);
  c.main.duration = 1.0f;
  ParticleSystem ps(c, 3);
  ps.setEmissionBudget(budget);
  ps.play();
  test::run(ps, 1.0f, 1.0f / 60.0f);
  Births b;
  b.own = ps.liveCount();
  // The same system with short lives shows the sub-emitter's births.
  ParticleSystem popping(showerOf(size), 3);
  popping.setEmissionBudget(budget);
  popping.play();
  test::run(popping, 0.3f, 1.0f / 60.0f);
  popping.stop();
  test::run(popping, 0.6f, 1.0f / 60.0f);
  b.sparks = popping.subEmitter(0).liveCount();
  return b;
}

TEST(ParticleBudget, AFullBudgetLeavesARunBitForBitAsItWas) {
  ParticleSystem plain(showerOf(0.1f), 9), budgeted(showerOf(0.1f), 9);
  plain.play();
  budgeted.play();
  for (int i = 0; i < 120; ++i) {
    budgeted.setEmissionBudget(1.0f);
    plain.simulate(1.0f / 60.0f, glm::mat4(1.0f));
    budgeted.simulate(1.0f / 60.0f, glm::mat4(1.0f));
  }
  EXPECT_GT(plain.liveCountWithSubEmitters(), 0);
  EXPECT_EQ(plain.stateHash(), budgeted.stateHash());
}

TEST(ParticleBudget, SmallSparksGiveUpMoreThanLargeStars) {
  const Births fullSpark = birthsUnder(1.0f, 0.03f), fullStar = birthsUnder(1.0f, 1.0f);
  EXPECT_NEAR(fullSpark.own, 300, 1);
  EXPECT_NEAR(fullStar.own, 300, 1);
  ASSERT_GT(fullSpark.sparks, 0);
  Births lastSpark = fullSpark, lastStar = fullStar;
  for (float budget : {0.7f, 0.45f, 0.35f}) {
    SCOPED_TRACE(budget);
    const Births spark = birthsUnder(budget, 0.03f), star = birthsUnder(budget, 1.0f);
    EXPECT_LT(spark.own, lastSpark.own);
    EXPECT_LT(star.own, lastStar.own);
    EXPECT_LT(spark.own, star.own);
    // Between the two the births kept come near the budget.
    EXPECT_NEAR((spark.own + star.own) / 600.0, budget, 0.06);
    // The sub-emitter's small sparks are thinned with their parent.
    EXPECT_LT(spark.sparks, lastSpark.sparks);
    lastSpark = spark;
    lastStar = star;
  }
}

TEST(ParticleBudget, SharesKeptBySizeAndBlend) {
  struct Case {
    float budget, size;
    BlendMode blend;
    float kept;
  };
  constexpr BlendMode add = BlendMode::Additive, alpha = BlendMode::Alpha;
  const Case cases[] = {
      {1.0f, 0.001f, add, 1.0f},   {1.0f, 5.0f, alpha, 1.0f},     // a full budget keeps everything
      {0.45f, 0.03f, add, 0.175f}, {0.45f, 1.0f, add, 0.725f},    // the smallest and the largest rank
      {0.45f, 0.01f, add, 0.175f}, {0.45f, 4.0f, add, 0.725f},    // ranks stop at both ends
      {0.45f, 3.0f, alpha, 0.3125f}, {0.45f, 0.1f, alpha, 0.3125f},  // smoke of any size, near the sparks
      {0.75f, 3.0f, alpha, 0.6875f},
      {0.0f, 0.01f, add, 0.05f},   {0.0f, 3.0f, alpha, 0.05f},    // a trickle is left
  };
  for (const Case& c : cases) {
    ParticleConfig config = quietConfig();
    config.main.startSize = MinMaxCurve::constant(c.size);
    config.renderer.blend = c.blend;
    EXPECT_NEAR(keptShareOfBirths(c.budget, config), c.kept, 1e-5f) << c.budget << " " << c.size << " " << int(c.blend);
  }
}

// Smoke costs many times what a star of its size does to draw, so under a budget it thins
// nearly as much as the smallest sparks while large stars keep the burst's shape.
TEST(ParticleBudget, SmokeGivesUpMoreThanAStarOfItsSize) {
  auto birthsOf = [](BlendMode blend, float size) {
    ParticleConfig c = quietConfig();
    c.main.startSize = MinMaxCurve::constant(size);
    c.main.startLifetime = MinMaxCurve::constant(100.0f);
    c.emission.bursts.push_back(burst(0.0f, 200));
    c.renderer.blend = blend;
    ParticleSystem ps(c, 7);
    ps.setEmissionBudget(0.45f);
    ps.play();
    test::run(ps, 0.2f, 1.0f / 60.0f);
    return ps.liveCount();
  };
  const int smoke = birthsOf(BlendMode::Alpha, 1.0f), star = birthsOf(BlendMode::Additive, 1.0f),
            spark = birthsOf(BlendMode::Additive, 0.03f);
  EXPECT_LT(smoke, star / 2);
  EXPECT_GT(smoke, spark);
}

TEST(ParticleBudget, ALoneParticleIsNeverDropped) {
  ParticleConfig c = quietConfig();
  c.main.startSize = MinMaxCurve::constant(0.01f);
  c.emission.bursts.push_back(burst(0.0f, 1));
  ParticleSystem ps(c, 5);
  ps.setEmissionBudget(0.05f);
  ps.play();
  test::run(ps, 0.1f, 1.0f / 60.0f);
  EXPECT_EQ(ps.liveCount(), 1);
}

}  // namespace
}  // namespace fw
