/*
 * Checks the sparkler, confetti, smoke, flying BUG and random tilt components, each on a small
 * template that is placed and then stepped at 60 frames per second. The tests start an item by a
 * tap, by setting activ or by calling Boom(), then compare its fields with values worked out from
 * elapsed time. Random values such as life time and flight time are drawn by the time place()
 * returns, so tests read them from the instance first and derive their frame counts from them.
 * One-off events are counted in the recorded trace.
 */
#include <gtest/gtest.h>

#include "ground/bengal.h"
#include "ground/bug.h"
#include "ground/confeti.h"
#include "ground/rand_angle.h"
#include "ground/smoke.h"
#include "ground_fixture.h"

namespace fw::test {
namespace {

class GroundEffectsTest : public GroundFixture {
 protected:
  // The offset tells how far the rod has burnt. It grows by 0.02 per second and the burn ends at
  // 0.74, so a start of 0.245 lasts (0.74 - 0.245) / 0.02 = 24.75 s.
  BENGAL& sparkler(float offset) {
    Node& tmpl = itemTemplate("BENGAL");
    BENGAL& b = tmpl.add<BENGAL>();
    b.offset = offset;
    b.fire = &childEmitter(tmpl, "Fire");
    b.fire->node().setLocalPosition({0.0f, 0.3f, 0.0f});
    tmpl.get<SoundSource>()->clip = clip("sparkler_hiss");
    return *place(tmpl).get<BENGAL>();
  }
};

TEST_F(GroundEffectsTest, SparklerBurnsItsTimeSinksAndFadesItsHiss) {
  BENGAL& b = sparkler(0.245f);
  SoundSource& hiss = *b.get<SoundSource>();
  b.onPointerClick();
  game.steps(1);
  EXPECT_TRUE(b.stop && b.fire->isPlaying() && hiss.isPlaying());
  // Once the offset passes 0.70 the volume is 1 - 22 * (offset - 0.70). At 23.75 s the offset is
  // 0.245 + 0.475 = 0.72, which gives 0.56.
  struct Check {
    float seconds;
    float volume;
  };
  // 24.75 s of burning; the hiss fades during the last 2 s from 1 to 0.12.
  for (const Check& c : {Check{10.0f, 1.0f}, Check{22.75f, 1.0f}, Check{23.75f, 0.56f}}) {
    while (float(game.frame()) / 60.0f < c.seconds) game.steps(1);
    EXPECT_NEAR(hiss.volume, c.volume, 0.01f) << c.seconds << " s";
    EXPECT_TRUE(b.stop);
  }
  const Material& burning = *b.get<MeshRenderer>()->materials[2];
  EXPECT_NEAR(burning.offset.x, -0.111111f, 1e-6f);
  EXPECT_NEAR(burning.offset.y, b.offset, 1e-6f);
  // The sparks sink down the rod's coated length (0.3) over the whole burn, never past it.
  EXPECT_NEAR(b.fire->node().localPosition().y, 0.3f - 0.3f * 23.75f / 24.75f, 0.01f);
  while (b.stop && game.frame() < 2000) game.steps(1);
  // The loop above gives up at frame 2000, about 33 s, so a sparkler that never burns out fails
  // here instead of hanging the test.
  EXPECT_NEAR(float(game.frame()) / 60.0f, 24.75f, 0.05f);
  EXPECT_NEAR(b.fire->node().localPosition().y, 0.0f, 0.005f);
  // The last step may carry the offset up to one frame's burn past 0.74.
  EXPECT_GE(hiss.volume, 1.0f - 22.0f * (0.04f + 0.02f / 60.0f) - 1e-4f);
  EXPECT_LE(hiss.volume, 0.12f + 1e-4f);
  EXPECT_FALSE(hiss.isPlaying());
  EXPECT_FALSE(b.fire->system().isEmitting());
  // Emission has ended, but the last sparks still need time to die before the emitter counts as no
  // longer playing.
  game.steps(60);
  EXPECT_FALSE(b.fire->isPlaying());
}

TEST_F(GroundEffectsTest, SparklerStartOffsetDecidesWhetherAndHowLoudItLights) {
  struct Case {
    float offset;
    bool lights;
    float volume;
  };
  // A rod at or past 0.74 is already burnt out: it must not light, and its volume stays untouched.
  // At 0.72 it lights and burns within the same frame, giving about 0.553. One frame changes the
  // volume by about 0.007, so the 0.002 tolerance notices a missing or extra step.
  for (const Case& c : {Case{0.74f, false, 1.0f}, Case{0.9f, false, 1.0f}, Case{0.72f, true, 1.0f - 22.0f * (0.02f + 0.02f / 60.0f)}}) {
    BENGAL& b = sparkler(c.offset);
    b.activ = true;
    game.steps(1);
    EXPECT_EQ(b.fire->isPlaying(), c.lights) << c.offset;
    EXPECT_EQ(b.get<SoundSource>()->isPlaying(), c.lights) << c.offset;
    EXPECT_NEAR(b.get<SoundSource>()->volume, c.volume, 0.002f) << c.offset;
  }
}

TEST_F(GroundEffectsTest, ConfettiFiresOnceAndLosesItsCap) {
  Node& tmpl = itemTemplate("Confeti");
  Confeti& c = tmpl.add<Confeti>();
  c.zalp = &childEmitter(tmpl, "Salvo", 0.5f, false);
  Node& item = place(tmpl);
  Confeti& shooter = *item.get<Confeti>();
  EXPECT_LE(std::abs(shooter.angley), 30.0f);
  game.steps(5);
  EXPECT_FALSE(shooter.zalpa);
  shooter.onPointerClick();
  game.steps(1);
  EXPECT_TRUE(shooter.zalpa);
  EXPECT_EQ(item.find("Second"), nullptr);
  EXPECT_EQ(trace.of("emitter_play", "path", "Salvo").size(), 1u);
  // Lighting it again must do nothing: the shot is spent, so the trace still holds a single play a
  // second later.
  shooter.activ = false;
  shooter.activ = true;
  game.steps(60);
  EXPECT_EQ(trace.of("emitter_play", "path", "Salvo").size(), 1u);
}

TEST_F(GroundEffectsTest, SmokeRunsForItsDrawnTime) {
  struct Case {
    float min, max;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{2.0f, 3.0f}}) {
    Node& tmpl = itemTemplate("SMOKE");
    SMOKE& s = tmpl.add<SMOKE>();
    s.LifeTimeMin = c.min;
    s.LifeTimeMax = c.max;
    s.part = &childEmitter(tmpl, "Smoke");
    s.sound = clip("hiss");
    s.volume = 0.6f;
    SMOKE& item = *place(tmpl).get<SMOKE>();
    const float drawn = item.LifeTime;
    EXPECT_GE(drawn, c.min);
    EXPECT_LE(drawn, c.max);
    EXPECT_EQ(item.Sound.get(), item.node().child(1)->get<SoundSource>());
    item.Boom();
    EXPECT_FLOAT_EQ(item.Sound->maxDistance, 61.0f);
    EXPECT_FLOAT_EQ(item.Sound->volume, 0.6f);
    EXPECT_TRUE(item.Sound->isPlaying());
    // A drawn time of 2.5 s gives 150 frames: still running after 149, stopped by 151, which
    // leaves one frame for rounding. A drawn time of 0 has no running phase to look at, so that
    // check is skipped.
    const int frames = int(std::ceil(drawn * 60.0f));
    if (frames > 1) {
      game.steps(frames - 1);
      EXPECT_FALSE(item.stop);
    }
    game.steps(2);
    EXPECT_TRUE(item.stop);
    EXPECT_FALSE(item.Sound->isPlaying());
    EXPECT_FALSE(item.part->system().isEmitting());
  }
}

class BugTest : public GroundFixture {
 protected:
  BUG& make(const glm::vec3& at) {
    Node& tmpl = game.world.createTemplateNode("BUG");
    BUG& b = tmpl.add<BUG>();
    game.world.createTemplateNode("Audio", &tmpl).add<SoundSource>();
    game.world.createTemplateNode("Cap", &tmpl);
    b.fire = &childEmitter(tmpl, "Fire");
    b.boom = &emitter("Burst");
    // The tag lets the trace query pick out clones of the burst alone; the smoke gets no tag here.
    b.boom->node().setTag("Burst");
    b.smoke = &emitter("BurstSmoke");
    // Order matters: the last clip is the one for the burst, and Boom() must start with one of the
    // others.
    b.bugsound = {clip("start_a"), clip("start_b"), clip("start_c"), clip("burst")};
    return *place(tmpl, at).get<BUG>();
  }
};

TEST_F(BugTest, SpinsUpClimbsAndBurstsAfterItsFlightTime) {
  BUG& b = make({0.0f, 0.0f, 0.0f});
  const float flight = b.wait;
  EXPECT_GE(flight, 2.75f);
  EXPECT_LE(flight, 3.0f);
  b.Boom();
  EXPECT_NE(b.Sound->clip->name, "burst");
  EXPECT_FLOAT_EQ(b.Sound->maxDistance, 200.0f);
  // The spin builds up by 6000 per second, in the negative direction, and holds at -6000 from 1 s
  // on. Frame 150 is 2.5 s, still before the earliest possible burst at 2.75 s; the height there
  // is 8.25 * 1.75^2, about 25.3.
  struct Check {
    int frame;
    float speed;
    float height;
  };
  // Climb 8.25 (t - 0.75)^2 from 0.75 s (frame 46 is the first climbing frame).
  for (const Check& c : {Check{30, -3000.0f, 0.0f}, Check{60, -6000.0f, 8.25f * 0.0625f},
                         Check{150, -6000.0f, 8.25f * 1.75f * 1.75f}}) {
    while (int(game.frame()) < c.frame) game.steps(1);
    EXPECT_NEAR(b.speed, c.speed, 1.0f) << c.frame;
    EXPECT_NEAR(b.node().position().y, c.height, 0.15f + c.height * 0.05f) << c.frame;
  }
  const float vx = b.posx;
  // The step that bursts also parks the body below the ground, so the position is saved before
  // each step. Afterwards it holds the last point in flight.
  glm::vec3 last = b.node().position();
  while (!b.stop) {
    last = b.node().position();
    game.steps(1);
  }
  EXPECT_NEAR(float(game.frame()) / 60.0f, flight, 1.5f / 60.0f);
  EXPECT_NEAR(last.x, vx * (flight - 0.75f), std::abs(vx) * 0.05f + 0.02f);
  const auto bursts = trace.of("clone", "tag", "Burst");
  ASSERT_EQ(bursts.size(), 1u);
  // At the end of a 3 s flight the climb covers about 16.5 * 2.25 / 60 = 0.62 in one frame, so the
  // burst may be that far from the saved point.
  EXPECT_NEAR(bursts[0]["pos"][1].get<float>(), last.y, 1.0f);
  EXPECT_GT(bursts[0]["pos"][1].get<float>(), 4.0f);
  EXPECT_EQ(b.Sound->clip->name, "burst");
  EXPECT_EQ(b.node().position(), glm::vec3(0.0f, -1.0f, 0.0f));
  EXPECT_FALSE(b.fire->system().isEmitting());
}

// After 1 s it has drifted for only 0.25 s. A flight that started from the origin instead of its
// own cell would miss x by about 3 and z by about 5, well outside the 1.5 allowed.
TEST_F(BugTest, OneInAShowCellLiftsOffFromItsOwnCell) {
  BUG& b = make({-3.0f, 0.0f, 5.0f});
  b.Boom();
  game.steps(60);
  EXPECT_NEAR(b.node().position().x, -3.0f, 1.5f);
  EXPECT_NEAR(b.node().position().z, 5.0f, 1.5f);
}

TEST_F(GroundEffectsTest, RandAngleTiltsWithinItsHalfWidthsAndKeepsTheFirstChildLevel) {
  struct Case {
    float xz, y;
  };
  for (const Case& c : {Case{4.0f, 30.0f}, Case{0.0f, 0.0f}, Case{10.0f, 90.0f}}) {
    Node& tmpl = itemTemplate("Tilted");
    RAND_ANGLE& r = tmpl.add<RAND_ANGLE>();
    r.randoma_xz = c.xz;
    r.randoma_y = c.y;
    // The angles are drawn anew for each placement, so one template is placed 50 times to sample
    // the range. With half-widths of 0 the angles must be exactly 0.
    for (int n = 0; n < 50; ++n) {
      RAND_ANGLE& made = *place(tmpl).get<RAND_ANGLE>();
      EXPECT_LE(std::abs(made.anglex), c.xz);
      EXPECT_LE(std::abs(made.angley), c.y);
      EXPECT_LE(std::abs(made.anglez), c.xz);
      // The up vector shows tilt only; a turn about the vertical axis leaves it unchanged.
      const glm::vec3 up = made.node().child(0)->up();
      EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    }
  }
}

}  // namespace
}  // namespace fw::test
