/*
 * Runs five kinds of single firecracker from lighting to bang. Each test fills in a template,
 * places a copy and then starts it, through Pyrotechnics for korsar and BlackDeath or by calling
 * Boom() directly for Zhmyh, DYNAMIT and BlackM. Blast emitters are already cloned when the item
 * is created, so their height is checked before anything burns. The bang itself is recognised by a
 * ground mark tagged "Exp", a sound clip and a playing blast.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ground/black_death.h"
#include "ground/black_m.h"
#include "ground/dynamit.h"
#include "ground/korsar.h"
#include "ground/zhmyh.h"
#include "ground_fixture.h"

namespace fw::test {
namespace {

class SingleFirecrackersTest : public GroundFixture {};

TEST_F(SingleFirecrackersTest, KorsarWithDefaultWaitsEndsFlameAndSparksOnTheFirstBurningFrame) {
  Node& tmpl = itemTemplate("korsar");
  tmpl.add<Pyrotechnics>();
  korsar& k = tmpl.add<korsar>();
  k.boomd = &emitter("Blast");
  k.boom_sled = &markTemplate();
  k.boomSledSize = 0.3f;
  k.flame_part = &childEmitter(tmpl, "Flame");
  k.smoke_part = &childEmitter(tmpl, "Smoke");
  k.iskr_part = &childEmitter(tmpl, "Sparks");
  k.Expl = {clip("bang")};
  Node& item = place(tmpl);
  korsar& c = *item.get<korsar>();
  // The blast waits 0.2 above the item, which stands at height 0.
  EXPECT_NEAR(c.boomd2->node().position().y, 0.2f, 1e-6f);
  item.get<Pyrotechnics>()->activ = true;
  game.steps(2);
  EXPECT_FALSE(c.flame_part->system().isEmitting());
  EXPECT_FALSE(c.iskr_part->system().isEmitting());
  EXPECT_EQ(item.get<MeshRenderer>()->materials[0]->offset, glm::vec2(0.125f, 0.0f));
  // Brings the count to 180 frames, exactly 3 s, with the bang still to come; it must then arrive
  // within the next two.
  game.steps(178);
  EXPECT_FALSE(c.smoke);
  game.steps(2);
  EXPECT_TRUE(c.smoke);
  // Asserted rather than expected, since the next line indexes the list.
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0]->localScale(), glm::vec3(0.3f, 0.3f, 1.0f));
  EXPECT_FLOAT_EQ(c.Sound->maxDistance, 300.0f);
  EXPECT_TRUE(c.boomd2->isPlaying());
}

TEST_F(SingleFirecrackersTest, BlackDeathTiltsByWholeDegreesFromMinusFourToThree) {
  Node& tmpl = itemTemplate("BlackDeath");
  tmpl.add<Pyrotechnics>();
  tmpl.add<BlackDeath>();
  std::set<int> seen;
  // Two tilts per item give 600 draws for eight values, enough for each to turn up; 4 must stay
  // out, as the upper bound is exclusive.
  for (int n = 0; n < 300; ++n) {
    BlackDeath& b = *place(tmpl).get<BlackDeath>();
    for (float a : {b.anglex, b.anglez}) {
      EXPECT_EQ(a, std::floor(a));
      seen.insert(int(a));
    }
  }
  EXPECT_EQ(seen, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3}));
}

TEST_F(SingleFirecrackersTest, BlackDeathFlaresAndBangsByItsDelayedCall) {
  Node& tmpl = itemTemplate("BlackDeath");
  tmpl.add<Pyrotechnics>();
  BlackDeath& b = tmpl.add<BlackDeath>();
  b.boomd = &emitter("Blast");
  b.boom_sled = &markTemplate();
  b.WaitStopFire = 0.5f;
  b.WaitStartFlame = 0.5f;
  b.WaitBoom = 2.0f;
  b.FirePart = &childEmitter(tmpl, "Fire");
  // The light driver sits on the Fire emitter's own node. FireLight is not set here, so the item
  // has to find it by itself at creation.
  b.FirePart->node().add<LightKorsar>().Light = &b.FirePart->node().add<PointLight>();
  b.SparksPart = &childEmitter(tmpl, "Sparks");
  b.smoke_part = &childEmitter(tmpl, "Smoke");
  b.Expl = {clip("bang")};
  Node& item = place(tmpl, {0.0f, 0.05f, 0.0f});
  BlackDeath& c = *item.get<BlackDeath>();
  ASSERT_TRUE(c.FireLight);
  EXPECT_NEAR(c.boomd2->node().position().y, 0.15f, 1e-6f);
  item.get<Pyrotechnics>()->onPointerClick();
  // At 61 frames both half-second waits are over, even when taken one after the other, and the 2 s
  // bang is still ahead.
  game.steps(1 + 60);
  EXPECT_TRUE(c.SparksPart->isPlaying());
  EXPECT_TRUE(c.FireLight->ChangeRange);
  game.steps(60);
  EXPECT_EQ(marks().size(), 1u);
  EXPECT_FALSE(c.SparksPart->system().isEmitting());
  // The item is sunk about one unit below its starting height of 0.05 rather than destroyed, so it
  // can still be read here.
  EXPECT_LT(item.position().y, -0.9f);
}

TEST_F(SingleFirecrackersTest, ZhmyhFizzesWithEntryZeroAndBangsWithEntryOneWhenTheFizzIsOver) {
  Node& tmpl = itemTemplate("Zhmyh");
  Zhmyh& z = tmpl.add<Zhmyh>();
  // One second and no looping: the bang waits for this emitter to run dry, which a looping one
  // would not do.
  z.fire_part = &childEmitter(tmpl, "Fizz", 1.0f, false);
  z.boom_part2 = &emitter("Blast");
  z._boom_sled = &markTemplate();
  // The third clip would show up if the sound were drawn at random from the list instead of taken
  // by its index.
  z.Expl = {clip("fizz"), clip("bang"), clip("never")};
  Node& item = place(tmpl);
  Zhmyh& c = *item.get<Zhmyh>();
  // Child 1 is "Second", so its source is used and not the one on the root.
  EXPECT_EQ(c.Sound.get(), item.child(1)->get<SoundSource>());
  c.Boom();
  EXPECT_EQ(c.Sound->clip->name, "fizz");
  game.steps(60);
  EXPECT_FALSE(c.boom2);
  // Now at 90 frames, 1.5 s, past the 1.2 s that the fizz needs.
  game.steps(30);  // 1 s of emission and 0.2 s of particle life later
  EXPECT_TRUE(c.boom2);
  EXPECT_EQ(c.Sound->clip->name, "bang");
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0]->localScale(), glm::vec3(1.5f, 1.5f, 1.0f));
}

TEST_F(SingleFirecrackersTest, DynamiteBangsWithOneOrTwoBlastEmitters) {
  for (bool second : {false, true}) {
    Node& tmpl = itemTemplate("DYNAMIT");
    DYNAMIT& d = tmpl.add<DYNAMIT>();
    d.boom_part = &emitter("Blast");
    // The second blast is optional; left unset, boomd3 must stay empty and Boom() must still work.
    if (second) d.boom_part2 = &emitter("Blast2");
    d._boom_sled = &markTemplate();
    d._boomSledSise = 0.7f;
    d.Expl = {clip("dynamite")};
    DYNAMIT& c = *place(tmpl).get<DYNAMIT>();
    EXPECT_NEAR(c.boomd2->node().position().y, 0.35f, 1e-6f);
    EXPECT_EQ(bool(c.boomd3), second);
    c.Boom();
    EXPECT_TRUE(c.boomd2->isPlaying());
    if (second) {
      EXPECT_TRUE(c.boomd3->isPlaying());
    }
    EXPECT_FLOAT_EQ(c.Sound->minDistance, 20.0f);
    EXPECT_EQ(c.Sound->clip->name, "dynamite");
  }
  // One mark per round: a second blast emitter does not add a second mark.
  EXPECT_EQ(marks().size(), 2u);
}

class BlackMTest : public GroundFixture {
 protected:
  BlackM& make(const glm::vec3& at) {
    Node& tmpl = game.world.createTemplateNode("BlackM");
    BlackM& b = tmpl.add<BlackM>();
    game.world.createTemplateNode("Audio", &tmpl).add<SoundSource>();
    game.world.createTemplateNode("Cap", &tmpl);
    b.fire = &childEmitter(tmpl, "Fire");
    b.boom = &emitter("Blast");
    b.sled = &markTemplate();
    b.sound = {clip("spin_a"), clip("spin_b"), clip("bang")};
    return *place(tmpl, at).get<BlackM>();
  }
};

TEST_F(BlackMTest, SpinDriftSlowDownAndBangFollowTheTimeline) {
  BlackM& b = make({0.0f, 0.0f, 0.0f});
  // The drift velocity is drawn at creation, so it can be read before the start and used to
  // predict the path.
  const float vx = b.posx, vz = b.posz;
  b.Boom();
  EXPECT_TRUE(b.start);
  EXPECT_EQ(b.node().childCount(), 3u);  // the cap goes at the end of the frame
  EXPECT_NE(b.Sound->clip->name, "bang");
  struct Step {
    int frame;
    float speed;
    bool drifting;
  };
  // speed −100 per frame to −6000 (frame 60), +50 per frame from frame 121 to −2000 (frame 201).
  for (const Step& s : {Step{30, -3000.0f, false}, Step{46, -4600.0f, true}, Step{60, -6000.0f, true},
                        Step{119, -6000.0f, true}, Step{150, -4500.0f, false}, Step{205, -2000.0f, false}}) {
    while (int(game.frame()) < s.frame) game.steps(1);
    // The tolerance of 60 is below the 100 per frame of the spin-up, so being one frame off there
    // fails; during the slow-down of 50 per frame it passes.
    EXPECT_NEAR(b.speed, s.speed, 60.0f) << "frame " << s.frame;
    if (s.drifting) {
      // Height follows spin: at −6000 the item floats at 0.15, and at −4600 at 0.115.
      EXPECT_NEAR(b.node().position().y, -b.speed / 40000.0f, 1e-4f);
    }
    // The tilt is tied to the speed as well, about −45° at −6000 and −15° at −2000.
    EXPECT_NEAR(signedAngle(b.node().eulerAngles().x), b.speed / 133.0f, 0.05f);
  }
  EXPECT_EQ(b.node().find("Cap"), nullptr);
  EXPECT_TRUE(b.stop2);
  EXPECT_FALSE(b.fire->system().isEmitting());
  // Taken at frame 205, after the drift has ended, so this is also where the bang must leave its
  // mark.
  const glm::vec3 before = b.node().position();
  // Drift from frame 46 to frame 119: 74 frames.
  EXPECT_NEAR(before.x, vx * 74.0f / 60.0f, std::abs(vx) * 2.0f / 60.0f + 1e-4f);
  EXPECT_NEAR(before.z, vz * 74.0f / 60.0f, std::abs(vz) * 2.0f / 60.0f + 1e-4f);
  while (b.start) game.steps(1);
  // 3.7 s is frame 222, give or take one.
  EXPECT_NEAR(float(game.frame()) / 60.0f, 3.7f, 1.5f / 60.0f);
  EXPECT_EQ(b.Sound->clip->name, "bang");
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_NEAR(marks()[0]->position().x, before.x, 1e-4f);
  EXPECT_NEAR(marks()[0]->position().y, 0.001f, 1e-6f);
  // The mark keeps the drifted x while the item itself is put away below the ground at a fixed
  // spot.
  EXPECT_EQ(b.node().position(), glm::vec3(0.0f, -5.0f, 0.0f));
}

TEST_F(BlackMTest, OneInAShowCellDriftsFromItsOwnCell) {
  BlackM& b = make({4.0f, 0.0f, 2.0f});
  b.Boom();
  game.steps(50);
  // Around five frames of drift have passed by now. A position counted from the world's origin
  // would be near 0 instead of 4.
  EXPECT_NEAR(b.node().position().x, 4.0f, 0.5f);
  EXPECT_NEAR(b.node().position().z, 2.0f, 0.5f);
}

}  // namespace
}  // namespace fw::test
