// Gravity, damping, colour and size over lifetime, texture sheet, renderer settings.
#include <gtest/gtest.h>

#include "particle_test_util.h"

namespace fw {
namespace {

using test::burst;
using test::quietConfig;
using test::run;

TEST(ParticleModules, GravityIntegratesPerStep) {
  ParticleConfig c = quietConfig();
  c.main.gravityModifier = 1.0f;
  c.emission.bursts = {burst(0.0f, 1)};
  ParticleSystem ps(c);
  ps.play();
  run(ps, 1.0f, 0.01f);  // 100 steps
  auto inst = test::instances(ps);
  ASSERT_EQ(inst.size(), 1u);
  EXPECT_NEAR(ps.particles().get(ParticleStorage::VelY, 0), -9.81f, 1e-3f);
  // Semi-implicit Euler: y = -g dt² (1 + 2 + ... + 100)
  EXPECT_NEAR(inst[0].position.y, -9.81f * 0.0001f * 5050.0f, 1e-3f);
  EXPECT_FLOAT_EQ(inst[0].position.x, 0.0f);
}

TEST(ParticleModules, GravityModifierScales) {
  ParticleConfig c = quietConfig();
  c.main.gravityModifier = -0.5f;  // floats up
  c.emission.bursts = {burst(0.0f, 1)};
  ParticleSystem ps(c);
  ps.play();
  run(ps, 1.0f, 0.01f);
  EXPECT_NEAR(ps.particles().get(ParticleStorage::VelY, 0), 4.905f, 1e-3f);
}

TEST(ParticleModules, DampingDecaysSpeedExponentially) {
  ParticleConfig c = quietConfig();
  c.main.startSpeed = MinMaxCurve::constant(10.0f);
  c.velocityDamping.enabled = true;
  c.velocityDamping.drag = 1.0f;
  c.emission.bursts = {burst(0.0f, 1)};
  for (float dt : {0.01f, 0.05f}) {
    ParticleSystem ps(c);
    ps.play();
    run(ps, 1.0f, dt);
    EXPECT_NEAR(ps.particles().get(ParticleStorage::VelZ, 0), 10.0f * std::exp(-1.0f), 1e-3f) << "dt " << dt;
  }
}

// Builds a system whose single particle has lived the given fraction of its life. The lifetime is
// forced to 1 s so that seconds and fraction are the same number, which also means any lifetime or
// bursts set by the caller are replaced. The config comes in by value, so a caller can reuse its
// own copy for the next age.
ParticleSystem agedSystem(ParticleConfig c, float lifetimeFraction) {
  c.main.startLifetime = MinMaxCurve::constant(1.0f);
  c.emission.bursts = {burst(0.0f, 1)};
  ParticleSystem ps(std::move(c));
  ps.play();
  // Land exactly on the wanted age: one tiny first step, then the rest.
  ps.simulate(1e-6f, glm::mat4(1.0f));
  // For a fraction of 0 this step would have a negative dt, so it is skipped and the particle
  // stays practically newborn.
  if (lifetimeFraction > 1e-6f) ps.simulate(lifetimeFraction - 1e-6f, glm::mat4(1.0f));
  return ps;
}

TEST(ParticleModules, ColourOverLifetimeAtStartMiddleEnd) {
  ParticleConfig c = quietConfig();
  c.main.startColor = MinMaxGradient::color(glm::vec4(1.0f, 1.0f, 1.0f, 0.8f));
  c.colorOverLifetime.enabled = true;
  c.colorOverLifetime.color = ColorGradient{{{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}}, {{0.0f, 1.0f}, {1.0f, 0.0f}}};
  const float tol = 1.0f / 256.0f;
  struct Case {
    float t;
    glm::vec4 expected;
  } cases[] = {{0.0f, {1, 0, 0, 0.8f}}, {0.5f, {0.5f, 0, 0.5f, 0.4f}}, {0.999f, {0, 0, 1, 0.0f}}};
  for (const Case& k : cases) {
    ParticleSystem ps = agedSystem(c, k.t);
    auto inst = test::instances(ps);
    ASSERT_EQ(inst.size(), 1u) << "t " << k.t;
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(inst[0].color()[ch], k.expected[ch], tol) << "t " << k.t << " ch " << ch;
  }
}

TEST(ParticleModules, OneBatchFollowsANewStartColourAndANewGradient) {
  // The same batch written frame after frame while the start colour (the same for every live
  // particle) and then the gradient change: each write shows the values of that moment.
  ParticleConfig c = quietConfig();
  c.main.startColor = MinMaxGradient::color(glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
  c.main.startLifetime = MinMaxCurve::constant(0.3f);
  c.main.looping = true;
  c.main.duration = 0.5f;
  c.colorOverLifetime.enabled = true;
  c.colorOverLifetime.color = ColorGradient::twoColors(glm::vec4(0.5f), glm::vec4(0.5f));
  c.emission.bursts = {burst(0.0f, 4)};
  ParticleSystem ps(c);
  ps.play();
  ParticleBatch batch;
  auto colourAfter = [&](float seconds) {
    run(ps, seconds, 0.05f);
    ps.writeInstances(batch, glm::mat4(1.0f));
    EXPECT_EQ(batch.instances.size(), 4u);
    return batch.instances.empty() ? glm::vec4(-1.0f) : batch.instances[0].color();
  };
  const auto asInstance = [](const glm::vec4& colour) {  // to the instance's half floats
    ParticleInstance p{};
    p.setColor(colour);
    return p.color();
  };
  EXPECT_EQ(colourAfter(0.1f), asInstance({0.5f, 0.25f, 0.125f, 0.5f}));
  ps.main().startColor = MinMaxGradient::color(glm::vec4(0.2f, 0.4f, 0.8f, 1.0f));
  EXPECT_EQ(colourAfter(0.5f), asInstance({0.1f, 0.2f, 0.4f, 0.5f})) << "the next burst's colour";
  ps.colorOverLifetime().color = ColorGradient::twoColors(glm::vec4(1.0f), glm::vec4(1.0f));
  EXPECT_EQ(colourAfter(0.05f), asInstance({0.2f, 0.4f, 0.8f, 1.0f})) << "the new gradient";
}

TEST(ParticleModules, ColourOverLifetimeMultipliesPerParticleStartColours) {
  ParticleConfig c = quietConfig();
  c.main.startColor = MinMaxGradient::twoColors(glm::vec4(0, 1, 0, 1), glm::vec4(0, 0.5f, 0, 1));
  c.colorOverLifetime.enabled = true;
  c.colorOverLifetime.color.alphaKeys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  c.main.startLifetime = MinMaxCurve::constant(1.0f);
  c.emission.bursts = {burst(0.0f, 64)};
  ParticleSystem ps(c, 3);
  ps.play();
  ps.simulate(0.5f, glm::mat4(1.0f));
  for (const auto& in : test::instances(ps)) {
    EXPECT_GE(in.color().g, 0.5f - 1e-6f);
    EXPECT_LE(in.color().g, 1.0f + 1e-6f);
    EXPECT_NEAR(in.color().a, 0.5f, 1.0f / 256.0f);
  }
}

TEST(ParticleModules, SizeOverLifetimeCurve) {
  ParticleConfig c = quietConfig();
  c.main.startSize = MinMaxCurve::constant(2.0f);
  c.sizeOverLifetime.enabled = true;
  c.sizeOverLifetime.size = Curve::linear(1.0f, 0.0f);
  EXPECT_NEAR(test::instances(agedSystem(c, 0.0f))[0].size(), 2.0f, 0.01f);
  EXPECT_NEAR(test::instances(agedSystem(c, 0.5f))[0].size(), 1.0f, 0.01f);
  EXPECT_NEAR(test::instances(agedSystem(c, 0.75f))[0].size(), 0.5f, 0.01f);
}

TEST(ParticleModules, TextureSheetStartFrameAndFrameOverTime) {
  ParticleConfig c = quietConfig();
  c.textureSheet.enabled = true;
  c.textureSheet.columns = 4;
  c.textureSheet.rows = 4;
  c.textureSheet.startFrame = MinMaxCurve::constant(3 * 0.0625f);  // frame 3 of 16
  {
    ParticleSystem ps = agedSystem(c, 0.5f);
    ParticleBatch b;
    ps.writeInstances(b, glm::mat4(1.0f));
    EXPECT_EQ(b.sheetColumns, 4);
    EXPECT_EQ(b.sheetRows, 4);
    EXPECT_EQ(b.instances[0].frame, 3);
  }
  for (int frame = 0; frame < 16; ++frame) {  // every index survives the fraction
    c.textureSheet.startFrame = MinMaxCurve::constant(float(frame) * 0.0625f);
    EXPECT_EQ(test::instances(agedSystem(c, 0.2f))[0].frame, frame);
  }
  c.textureSheet.startFrame = MinMaxCurve::constant(0.0f);
  c.textureSheet.frameOverTime = MinMaxCurve::overTime(Curve::linear(0.0f, 1.0f));
  EXPECT_EQ(test::instances(agedSystem(c, 0.0f))[0].frame, 0);
  EXPECT_EQ(test::instances(agedSystem(c, 0.5f))[0].frame, 8);
  EXPECT_EQ(test::instances(agedSystem(c, 0.99f))[0].frame, 15);
  c.textureSheet.startFrame = MinMaxCurve::constant(0.5f);  // wraps around the sheet
  EXPECT_EQ(test::instances(agedSystem(c, 0.75f))[0].frame, 4);
}

TEST(ParticleModules, RandomStartFrameStaysOnTheSheet) {
  ParticleConfig c = quietConfig();
  c.textureSheet.enabled = true;
  c.textureSheet.columns = 2;
  c.textureSheet.rows = 2;
  c.textureSheet.startFrame = MinMaxCurve::between(0.0f, 1.0f);
  c.emission.bursts = {burst(0.0f, 400)};
  ParticleSystem ps(c, 9);
  ps.play();
  ps.simulate(0.01f, glm::mat4(1.0f));
  int seen[4] = {};
  for (const auto& in : test::instances(ps)) {
    ASSERT_LE(in.frame, 3);
    ++seen[in.frame];
  }
  for (int k : seen) EXPECT_GT(k, 50);
}

TEST(ParticleModules, RendererSettingsReachTheBatch) {
  ParticleConfig c = quietConfig();
  c.renderer.mode = BillboardMode::Stretched;
  c.renderer.blend = BlendMode::Alpha;
  c.renderer.texture = "spark";
  c.renderer.lengthScale = 3.0f;
  c.renderer.lit = false;
  c.main.startRotation = MinMaxCurve::constant(45.0f);
  c.emission.bursts = {burst(0.0f, 5)};
  ParticleSystem ps(c);
  ps.play();
  ps.simulate(0.01f, glm::mat4(1.0f));
  ParticleBatch b;
  b.instances.resize(50);  // a reused batch shrinks to the live count
  ps.writeInstances(b, glm::mat4(1.0f));
  EXPECT_EQ(b.mode, BillboardMode::Stretched);
  EXPECT_EQ(b.blend, BlendMode::Alpha);
  EXPECT_EQ(b.texture.name, "spark");
  EXPECT_FLOAT_EQ(b.lengthScale, 3.0f);
  EXPECT_FALSE(b.lit);
  ASSERT_EQ(b.instances.size(), 5u);
  for (const auto& in : b.instances) {
    EXPECT_EQ(in.turn, ParticleInstance::turnOf(45.0f));
    // Every byte is written (the storage is not zeroed first): without a sheet, frame 0.
    EXPECT_EQ(in.frame, 0);
  }
}

TEST(ParticleModules, EachSystemGetsBackItsOwnInstanceStorageWhateverTheOthersDraw) {
  // Frame to frame the set and order of drawing systems changes (a burst starts, a trail
  // empties); a system's batch must still come back in its own storage, not regrow in another's.
  auto make = [](int count) {
    ParticleConfig c = quietConfig();
    c.emission.bursts = {burst(0.0f, count)};
    auto ps = std::make_unique<ParticleSystem>(c);
    ps->play();
    ps->simulate(0.01f, glm::mat4(1.0f));
    return ps;
  };
  auto big = make(3000), small = make(5);
  DrawList list;
  auto frame = [&](std::initializer_list<const ParticleSystem*> order) {
    list.clear();
    for (const ParticleSystem* ps : order) ps->writeAllInstances(list, glm::mat4(1.0f));
    for (const ParticleBatch& b : list.particles)
      if (b.instances.size() == 3000u) return b.instances.data();
    return static_cast<const ParticleInstance*>(nullptr);
  };
  const ParticleInstance* storage = frame({small.get(), big.get()});
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(frame({big.get(), small.get()}), storage);
  EXPECT_EQ(frame({big.get()}), storage);
  EXPECT_EQ(frame({small.get(), big.get()}), storage);
  EXPECT_EQ(list.particles.back().instances.size(), 3000u);
}

TEST(ParticleModules, ADyingBurstKeepsItsBatchStorageUntilLessThanHalfIsUsed) {
  // A burst thins a little every frame: its batch must not move to new storage each frame, nor
  // hold room for its first frame's count to the end (a show's peak would then hold every
  // burst's peak). It moves when less than half its room is used, a few times in all.
  ParticleConfig c = quietConfig();
  c.main.startLifetime = MinMaxCurve::between(0.1f, 3.0f);
  c.emission.bursts = {burst(0.0f, 3000)};
  ParticleSystem ps(c, 7);
  ps.play();
  ps.simulate(0.01f, glm::mat4(1.0f));
  DrawList list;
  const ParticleInstance* storage = nullptr;
  int moves = 0;
  while (ps.liveCount() > 0) {
    list.clear();
    ps.writeAllInstances(list, glm::mat4(1.0f));
    ASSERT_EQ(list.particles.size(), 1u);
    const ParticleInstances& in = list.particles[0].instances;
    ASSERT_EQ(int(in.size()), ps.liveCount());
    EXPECT_LE(in.capacity(), 2 * in.size() + 64) << "at " << in.size() << " particles";
    if (storage && in.data() != storage) ++moves;
    storage = in.data();
    ps.simulate(0.02f, glm::mat4(1.0f));
  }
  EXPECT_GE(moves, 3);
  EXPECT_LE(moves, 9);  // halvings from 3000 down to a few dozen
}

TEST(ParticleModules, InstanceWriteMatchesStateForEveryCount) {
  // The 4-wide write and its short last step agree with the stored state for n = 1..9, in the
  // instance's half floats and turns as one value at a time would give them (turns either way
  // round and past a whole turn, HDR and near-zero colours).
  for (int n = 1; n <= 9; ++n) {
    ParticleConfig c = quietConfig();
    c.main.startSpeed = MinMaxCurve::between(1.0f, 2.0f);
    c.main.startSize = MinMaxCurve::between(1.0f, 2.0f);
    c.main.startRotation = MinMaxCurve::between(-2000.0f, 2000.0f);
    c.main.startColor = MinMaxGradient::twoColors({0.0f, 0.001f, 2.0f, 1.0f}, {40.0f, 1e-6f, 0.3f, 0.5f});
    c.shape.enabled = true;
    c.shape.type = EmitterShape::Sphere;
    c.emission.bursts = {burst(0.0f, n)};
    ParticleSystem ps(c, uint64_t(n));
    ps.play();
    ps.simulate(0.02f, glm::mat4(1.0f));
    auto inst = test::instances(ps);
    const ParticleStorage& st = ps.particles();
    ASSERT_EQ(int(inst.size()), n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(inst[size_t(i)].position.x, st.get(ParticleStorage::PosX, i));
      EXPECT_EQ(inst[size_t(i)].velocityHalf[2], floatToHalf(st.get(ParticleStorage::VelZ, i)));
      EXPECT_EQ(inst[size_t(i)].sizeHalf, floatToHalf(st.get(ParticleStorage::Size, i)));
      EXPECT_EQ(inst[size_t(i)].turn, ParticleInstance::turnOf(st.get(ParticleStorage::Rotation, i)));
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(inst[size_t(i)].colorHalf[k], floatToHalf(st.get(ParticleStorage::ColorR + k, i))) << "channel " << k;
    }
  }
}

}  // namespace
}  // namespace fw
