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
