/*
 * Simulates bursts of particles that leave trails and compares a hash of the final state with a
 * recorded number. Every case starts from the same base configuration, changes it in place and
 * runs it with a fixed seed under a moving emitter. The recorded hashes belong to that exact
 * setup: an edit to the base configuration, the seed, the frame count or the emitter's path can
 * invalidate the whole table, as can a change in the order of random draws or in rounding.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "particle_test_util.h"

namespace fw {
namespace {

using test::burst;
using test::quietConfig;

// A burst of stars, each leaving a trail: the shape of the shows' busiest systems, where most
// births are a trail child's, one or two per parent per frame.
ParticleConfig trailedBurst() {
  ParticleConfig c = quietConfig();
  c.main.startLifetime = MinMaxCurve::between(0.8f, 1.3f);
  c.main.startSpeed = MinMaxCurve::between(8.0f, 12.0f);
  c.main.startColor = MinMaxGradient::twoColors({3.0f, 1.5f, 0.4f, 1.0f}, {3.2f, 1.9f, 0.6f, 0.8f});
  c.main.gravityModifier = 0.2f;
  c.main.maxParticles = 100;
  // At 0.5 seconds the first 40 stars are all still alive, since they live at least 0.8, so up to
  // 60 are present at once. That is under the cap of 100, and no parent is refused for lack of
  // room.
  c.emission.bursts = {burst(0.0f, 40), burst(0.5f, 20)};
  c.shape.enabled = true;
  c.shape.type = EmitterShape::Sphere;
  c.shape.radius = 0.3f;
  c.shape.emitFrom = EmitFrom::Surface;
  c.velocityDamping = {true, 1.4f};
  c.colorOverLifetime.enabled = true;
  c.colorOverLifetime.color.alphaKeys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  ParticleSubEmitter trail;
  trail.trigger = SubEmitterTrigger::Birth;
  // `t` refers to the config inside `trail`, so assigning to it replaces that config. It must be
  // filled before the push_back below, which stores a copy.
  ParticleConfig& t = trail.config;
  t = quietConfig();
  t.main.looping = true;
  t.main.duration = 5.0f;
  t.main.startLifetime = MinMaxCurve::between(0.3f, 0.6f);
  t.main.startSpeed = MinMaxCurve::constant(0.25f);
  t.main.startSize = MinMaxCurve::between(0.1f, 0.2f);
  t.main.gravityModifier = 0.25f;
  t.main.startColor = MinMaxGradient::color({2.2f, 1.2f, 0.35f, 1.0f});
  // At 50 births a second and at most 0.6 seconds of life, a parent has about 30 trail particles.
  // Sixty parents need about 1,800, so the cap plays no part unless a case lowers it.
  t.main.maxParticles = 6000;
  t.emission.rateOverTime = MinMaxCurve::constant(50.0f);
  t.shape.enabled = true;
  t.shape.type = EmitterShape::Sphere;
  t.shape.radius = 0.05f;
  c.subEmitters.push_back(trail);
  return c;
}

// The reference points into the sub-emitter vector, so adding to `c.subEmitters` may leave it
// dangling; call this again after a push_back.
ParticleConfig& trailOf(ParticleConfig& c) { return c.subEmitters[0].config; }

// The emitter turns and moves every frame, so that world and local spaces differ.
uint64_t runTrailed(const ParticleConfig& c, float budget) {
  // The seed is fixed because the hash depends on every random draw.
  ParticleSystem ps(c, 77);
  ps.setEmissionBudget(budget);
  ps.play();
  // 75 steps of 1/60 make 1.25 seconds. The second burst comes at 0.5 and its stars live at least
  // 0.8, so in the base setup only stars of the first burst die during the run.
  for (int f = 0; f < 75; ++f) {
    // By the last frame, f = 74, the emitter has moved to x = 1.48 and turned 0.74 radians.
    // Translating before rotating turns it about its own position rather than about the world's
    // origin.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.02f * float(f), 1.0f, -0.5f));
    m = glm::rotate(m, 0.01f * float(f), glm::vec3(0.3f, 1.0f, 0.2f));
    ps.simulate(1.0f / 60.0f, m);
  }
  return ps.stateHash();
}

// Trail births take every random draw in the same order and the same arithmetic whatever path
// they are born through: each case stresses one way a birth can go, and its run must match the
// one recorded from the reference build to the bit.
TEST(ParticleBirths, TrailRunsMatchTheRecordedOnes) {
  struct Case {
    const char* name;
    std::function<void(ParticleConfig&)> change;
    float budget;
    uint64_t recorded;
  };
  // Several cases are chosen by their numbers. Trail lives of 0 to 0.03 seconds often end within
  // one step of about 0.017. Bursts of 41 and 23 are not multiples of four, unlike the usual 40
  // and 20. A fixed life of 0.9 makes the whole first burst die together.
  const Case cases[] = {
      {"plain trail", [](ParticleConfig&) {}, 1.0f, 0xcc78b184ed520b89ull},
      {"trail room runs out", [](ParticleConfig& c) { trailOf(c).main.maxParticles = 30; }, 1.0f, 0xd317a258345489f8ull},
      {"some trail births already dead",
       [](ParticleConfig& c) { trailOf(c).main.startLifetime = MinMaxCurve::between(0.0f, 0.03f); }, 1.0f, 0xddaa12c774dc1f9full},
      {"random rate", [](ParticleConfig& c) { trailOf(c).emission.rateOverTime = MinMaxCurve::between(20.0f, 90.0f); },
       1.0f, 0xd961631ccd880dadull},
      {"rate over the cycle",
       [](ParticleConfig& c) {
         // The rate curve runs over the trail's duration, so 0.4 seconds lets it climb from 10 to
         // 120 and start again at least once within a parent's life; the usual 5 seconds would
         // show only its beginning.
         trailOf(c).main.duration = 0.4f;
         trailOf(c).emission.rateOverTime = MinMaxCurve::overTime(Curve::linear(10.0f, 120.0f));
       },
       1.0f, 0x89a98e11fb68f2cfull},
      {"trail that ends",
       [](ParticleConfig& c) {
         // Parents live at least 0.8 seconds, so each of them outlives its trail's emission and
         // goes on without births.
         trailOf(c).main.looping = false;
         trailOf(c).main.duration = 0.3f;
       },
       1.0f, 0x0c09ff90ebfe61a7ull},
      {"trail with bursts",
       [](ParticleConfig& c) { trailOf(c).emission.bursts = {burst(0.0f, 3), burst(0.1f, 2, 4, 0.05f)}; }, 1.0f, 0x7bb879b9c3cd63beull},
      {"inherits colour, size and velocity",
       [](ParticleConfig& c) {
         // Inheritance is set on the sub-emitter entry, not in the trail's own config.
         c.subEmitters[0].inheritColor = true;
         c.subEmitters[0].inheritSize = true;
         c.subEmitters[0].inheritVelocity = 0.3f;
       },
       1.0f, 0xe5ae68b52406a23bull},
      {"local trail of a world parent",
       [](ParticleConfig& c) {
         trailOf(c).main.simulationSpace = SimulationSpace::Local;
         trailOf(c).shape.position = {0.1f, 0.0f, 0.2f};
         trailOf(c).shape.rotation = {10.0f, 30.0f, 0.0f};
       },
       1.0f, 0x1e71755272690ff9ull},
      {"world trail of a local parent", [](ParticleConfig& c) { c.main.simulationSpace = SimulationSpace::Local; },
       1.0f, 0xde40931e938fad14ull},
      {"cone trail with every start value random",
       [](ParticleConfig& c) {
         ParticleConfig& t = trailOf(c);
         t.shape.type = EmitterShape::Cone;
         t.shape.radius = 0.0f;
         t.shape.randomDirection = 0.4f;
         t.main.startSpeed = MinMaxCurve::between(0.1f, 0.5f);
         t.main.startRotation = MinMaxCurve::between(0.0f, 360.0f);
         t.main.startColor = MinMaxGradient::twoColors({1, 0, 0, 1}, {0, 0, 1, 0.5f});
         t.textureSheet.enabled = true;
         t.textureSheet.columns = 4;
         t.textureSheet.startFrame = MinMaxCurve::between(0.0f, 1.0f);
         t.textureSheet.frameOverTime = MinMaxCurve::between(0.0f, 0.5f);
       },
       1.0f, 0x850604b9735666e9ull},
      {"start values over the trail's duration",
       [](ParticleConfig& c) {
         trailOf(c).main.duration = 0.5f;
         trailOf(c).main.startSize = MinMaxCurve::overTime(Curve::linear(0.3f, 0.1f));
         trailOf(c).main.startColor = MinMaxGradient::overTime(ColorGradient::twoColors({1, 1, 1, 1}, {1, 0, 0, 0}));
       },
       1.0f, 0x3f6bb87f3e4a115dull},
      {"damped trail", [](ParticleConfig& c) { trailOf(c).velocityDamping = {true, 3.0f}; }, 1.0f, 0x32956ecba188153dull},
      {"trail of a trail",
       [](ParticleConfig& c) {
         ParticleSubEmitter sparkle;
         sparkle.trigger = SubEmitterTrigger::Birth;
         // Copied before the sparkle is added to the trail, so the copy does not contain itself
         // and the nesting stops at this level.
         sparkle.config = trailOf(c);
         sparkle.config.emission.rateOverTime = MinMaxCurve::constant(20.0f);
         trailOf(c).subEmitters.push_back(sparkle);
       },
       1.0f, 0x0bd8a9560e0057ebull},
      {"and a death sub-emitter",
       [](ParticleConfig& c) {
         ParticleSubEmitter pop;
         pop.trigger = SubEmitterTrigger::Death;
         // The copy also keeps the trail's rate of 50 a second, so each death gives about 10
         // births over 0.2 seconds besides the burst of 4.
         pop.config = trailOf(c);
         pop.config.main.looping = false;
         pop.config.main.duration = 0.2f;
         pop.config.emission.bursts = {burst(0.0f, 4)};
         pop.inheritColor = true;
         c.subEmitters.push_back(pop);
         // Shorter lives let every star of the first burst die by 0.9 seconds, and many of the
         // second before the run ends at 1.25.
         c.main.startLifetime = MinMaxCurve::between(0.3f, 0.9f);
       },
       1.0f, 0x6ce27dcdb07abe87ull},
      {"under a budget", [](ParticleConfig&) {}, 0.4f, 0xc267af5a4e7e49c7ull},
      {"parents not in fours", [](ParticleConfig& c) { c.emission.bursts = {burst(0.0f, 41), burst(0.5f, 23)}; }, 1.0f,
       0xfcf7836903d8e23full},
      {"parents of one lifetime, dying in the same step",
       [](ParticleConfig& c) { c.main.startLifetime = MinMaxCurve::constant(0.9f); }, 1.0f, 0xfdb3272dff488da9ull},
      {"fast trail that ends",
       [](ParticleConfig& c) {
         trailOf(c).main.looping = false;
         trailOf(c).main.duration = 0.45f;
         // 130 a second is about 2.2 births per parent per frame, so a parent often has several in
         // one step, where the base rate of 50 gives at most one in most frames.
         trailOf(c).emission.rateOverTime = MinMaxCurve::constant(130.0f);
       },
       1.0f, 0x2d891349f3b676d0ull},
  };
  for (const Case& k : cases) {
    // Built anew for each case, because `change` edits the configuration in place.
    ParticleConfig c = trailedBurst();
    k.change(c);
    const uint64_t h = runTrailed(c, k.budget);
    // A mismatch does not stop the loop, so one run prints the hash of every case that differs, in
    // the table's hexadecimal form.
    EXPECT_EQ(h, k.recorded) << k.name << ": hash 0x" << std::hex << h;
  }
}

}  // namespace
}  // namespace fw
