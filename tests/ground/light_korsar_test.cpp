/*
 * Checks a light that follows its emitter: it swings between random high and low targets while the
 * emitter plays and drains to dark while it is stopped. In LightKorsar `range` is the intensity
 * being aimed for and `faza` tells a high target from a low one, whereas Light->range is the
 * reach, which ChangeValue makes grow separately.
 */
#include <gtest/gtest.h>

#include "ground/light_korsar.h"
#include "ground_fixture.h"

namespace fw::test {
namespace {

class LightKorsarTest : public GroundFixture {
 protected:
  LightKorsar& make(float startIntensity) {
    Node& tmpl = game.world.createTemplateNode("Fire");
    ParticleEmitter& e = tmpl.add<ParticleEmitter>();
    e.config.main.playOnAwake = false;
    LightKorsar& l = tmpl.add<LightKorsar>();
    Node& lightNode = game.world.createTemplateNode("Light", &tmpl);
    PointLight& p = lightNode.add<PointLight>();
    p.intensity = startIntensity;
    p.range = 1.0f;
    l.Light = &p;
    l.IntMin = 0.5f;
    l.IntMin2 = 1.0f;
    l.IntMax = 2.0f;
    l.IntMax2 = 3.0f;
    return *place(tmpl).get<LightKorsar>();
  }
};

TEST_F(LightKorsarTest, SwingsBetweenHighAndLowTargetsAtSixPerSecond) {
  LightKorsar& l = make(0.0f);
  // Creation has already drawn a high target, before the first frame.
  EXPECT_GE(l.range, 2.0f);
  EXPECT_LE(l.range, 3.0f);
  l.get<ParticleEmitter>()->play();
  float previous = l.Light->intensity;
  int turns = 0;
  bool rising = true;
  bool swinging = false;  // the light starts dark and first climbs to a high target
  for (int f = 0; f < 600; ++f) {
    game.steps(1);
    const float now = l.Light->intensity;
    const float step = now - previous;
    // Six per second is 0.1 per frame. A target is noticed once passed, hence the one-step slack
    // in the bounds below.
    EXPECT_TRUE(std::abs(std::abs(step) - 0.1f) < 1e-4f || step == 0.0f) << "frame " << f;
    if (step != 0.0f && (step > 0.0f) != rising) {
      rising = step > 0.0f;
      ++turns;
    }
    swinging = swinging || !l.faza;
    if (swinging) {
      EXPECT_GE(now, 0.5f - 0.1f - 1e-4f);
    }
    EXPECT_LE(now, 3.0f + 0.1f + 1e-4f);
    EXPECT_TRUE(l.faza ? (l.range >= 2.0f && l.range <= 3.0f) : (l.range >= 0.5f && l.range <= 1.0f));
    previous = now;
  }
  EXPECT_GE(turns, 4);
}

TEST_F(LightKorsarTest, DrainsWhileItsEmitterIsStoppedAndNeverGoesBelowDark) {
  LightKorsar& l = make(1.0f);
  game.steps(3);
  // Draining takes 18 per second, 0.3 per frame, which leaves 0.1 after three frames; a fourth
  // full step would give −0.2, so the value has to be clamped.
  EXPECT_NEAR(l.Light->intensity, 1.0f - 3 * 18.0f / 60.0f, 1e-4f);
  game.steps(10);
  EXPECT_FLOAT_EQ(l.Light->intensity, 0.0f);
}

TEST_F(LightKorsarTest, RangeGrowsToTheNewSizeWhateverTheEmitterDoes) {
  LightKorsar& l = make(0.0f);
  l.ChangeValue(4.0f);
  EXPECT_FLOAT_EQ(l.rangeMax, 4.0f);
  game.steps(12);  // 1 + 12 × 0.25 = 4
  EXPECT_NEAR(l.Light->range, 4.0f, 1e-3f);
  // Growth ends on reaching or passing 4, so two spare frames and one 0.25 step of overshoot are
  // allowed.
  game.steps(2);
  EXPECT_FALSE(l.ChangeRange);
  EXPECT_LT(l.Light->range, 4.0f + 0.25f + 1e-3f);
}

}  // namespace
}  // namespace fw::test
