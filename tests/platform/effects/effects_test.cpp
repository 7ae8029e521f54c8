#include <gtest/gtest.h>

#include "platform/effects/emitter_light.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/world.h"

namespace fw {
namespace {

class EffectsTest : public testing::Test {
 protected:
  // Fire { ParticleEmitter (half a second of emission) } └─ Light { PointLight, EmitterLight },
  // made as scene data makes it: configured as a template, then cloned.
  EffectsTest() {
    world.clock().setFixedFrameTime(1.0 / 60.0);
    world.addSystem(stepParticles);
    Node& tmpl = world.createTemplateNode("Fire");
    ParticleEmitter& e = tmpl.add<ParticleEmitter>();
    e.config.main.playOnAwake = false;
    e.config.main.looping = false;
    e.config.main.duration = 0.5f;
    e.config.main.startLifetime = MinMaxCurve::constant(0.2f);
    Node& glow = world.createTemplateNode("Light", &tmpl);
    glow.add<PointLight>();
    glow.add<EmitterLight>();
    Node& clone = world.instantiateUnder(tmpl, nullptr);
    fire = clone.get<ParticleEmitter>();
    light = clone.child(0)->get<PointLight>();
  }
  World world;
  ParticleEmitter* fire = nullptr;
  PointLight* light = nullptr;
};

TEST_F(EffectsTest, LightShinesOnlyWhileItsFireEmits) {
  world.step();
  EXPECT_FALSE(light->enabled());  // not yet lit
  fire->play();
  world.step();
  EXPECT_TRUE(light->enabled());
  for (int i = 0; i < 40; ++i) world.step();  // past the half-second of emission
  EXPECT_FALSE(light->enabled());
  fire->play();
  world.step();
  EXPECT_TRUE(light->enabled());
  fire->stop();
  world.step();
  EXPECT_FALSE(light->enabled());
}

// A burst's light glows while its stars live, fading with the share of them left, in their
// colour, and goes out with the last one; before the burst it is dark.
TEST_F(EffectsTest, ABurstsLightFollowsItsStars) {
  Node& tmpl = world.createTemplateNode("Burst");
  ParticleEmitter& e = tmpl.add<ParticleEmitter>();
  e.config.main.playOnAwake = false;
  e.config.main.looping = false;
  e.config.main.duration = 0.1f;
  e.config.main.startLifetime = MinMaxCurve::between(0.5f, 1.5f);
  e.config.main.startColor = MinMaxGradient::twoColors({3.0f, 0.2f, 0.1f, 1.0f}, {3.0f, 0.6f, 0.3f, 1.0f});
  e.config.emission.rateOverTime = MinMaxCurve::constant(0.0f);
  ParticleConfig::Burst burst;
  burst.countMin = burst.countMax = 200;
  e.config.emission.bursts = {burst};
  PointLight& l = tmpl.add<PointLight>();
  l.intensity = 4.0f;
  l.color = glm::vec3(1.0f);
  tmpl.add<EmitterLight>().followParticles = true;
  Node& clone = world.instantiate(tmpl, {0, 30, 0}, glm::quat(1, 0, 0, 0));
  PointLight* glow = clone.get<PointLight>();
  world.step();
  EXPECT_FALSE(glow->enabled()) << "dark before the burst";
  clone.get<ParticleEmitter>()->play();
  world.step();  // the stars are born after the components' step
  world.step();
  ASSERT_TRUE(glow->enabled());
  EXPECT_FLOAT_EQ(glow->intensity, 4.0f);
  EXPECT_FLOAT_EQ(glow->color.r, 1.0f);
  EXPECT_NEAR(glow->color.g, 0.4f / 3.0f, 1e-5f);  // the middle of its start colours
  float last = glow->intensity;
  bool faded = false;
  for (int i = 0; i < 120 && glow->enabled(); ++i) {
    world.step();
    if (!glow->enabled()) break;
    EXPECT_LE(glow->intensity, last + 1e-6f);
    faded |= glow->intensity < last && glow->intensity > 0.0f;
    last = glow->intensity;
  }
  EXPECT_TRUE(faded) << "it dims as its stars die";
  EXPECT_FALSE(glow->enabled()) << "and goes out with the last";
  EXPECT_EQ(clone.get<ParticleEmitter>()->liveCount(), 0);
}

TEST_F(EffectsTest, EmitterPlaysOnCreationWhenAskedAndDestroysItselfWhenDone) {
  Node& tmpl = world.createTemplateNode("Burst");
  ParticleEmitter& e = tmpl.add<ParticleEmitter>();
  e.config.main.playOnAwake = true;
  e.config.main.looping = false;
  e.config.main.duration = 0.1f;
  e.config.main.startLifetime = MinMaxCurve::constant(0.2f);
  e.config.emission.rateOverTime = MinMaxCurve::constant(0.0f);
  e.config.emission.bursts = {ParticleConfig::Burst{}};
  e.destroyWhenDone = true;
  Node& clone = world.instantiate(tmpl, {0, 10, 0}, glm::quat(1, 0, 0, 0));
  Ref<Node> ref(&clone);
  ASSERT_TRUE(clone.get<ParticleEmitter>()->isPlaying());
  world.step();
  EXPECT_GT(clone.get<ParticleEmitter>()->liveCount(), 0);
  for (int i = 0; i < 30 && ref; ++i) world.step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(tmpl.get<ParticleEmitter>()->isPlaying());  // the template itself never runs
}

}  // namespace
}  // namespace fw
