/*
 * Drives FuseFirecrackers and the Korsar, BlackDeathN and ZhmyhN variants in steps of 1/60 s and
 * checks the marks, sounds, lights, emitters and body position that result. family() puts the
 * shared bang settings on a template, each test adds what its variant needs, and place() then
 * makes the instance under test. Parts that belong to the item go on the template before placing;
 * the camera rig, made afterwards, is handed to the instance. Frame counts run from a fresh world,
 * whose first step is frame 1.
 */
#include <gtest/gtest.h>

#include "camera/camera_controller.h"
#include "ground/black_death_n.h"
#include "ground/fuse_firecrackers.h"
#include "ground/korsar_firecrackers.h"
#include "ground/zhmyh_n.h"
#include "ground_fixture.h"

namespace fw::test {
namespace {

class FuseFirecrackersTest : public GroundFixture {
 protected:
  // Call it before place(), on a root that already has a SoundSource, because Sound is looked up
  // there and not created. The returned component belongs to the template, so a test can still
  // override a value before placing, as the zero flash time test does with ExplPart. The 0.5 given
  // to the Expl emitter is its duration, which later turns up as LightTime.
  template <class T>
  T& family(Node& root) {
    T& f = root.add<T>();
    f.ExplPart = &emitter("Expl", 0.5f);
    f.ExplPosY = 0.3f;
    f.Sled = &markTemplate();
    f.SledSise = 0.4f;
    f.ExplSounds = {clip("bang_a"), clip("bang_b")};
    f.Sound = root.get<SoundSource>();
    f.ExplLight = &lightTemplate();
    f.LightRange = 6.0f;
    f.LightIntensity = 8.0f;
    return f;
  }
};

// family() leaves RandomAngles at its default, so the limits of 3, 30 and 3 degrees come from
// there. The burst clones must have no parent, since Boom() lowers the body and would drag them
// along. They stand at the item's x and z and at height ExplPosY, 0.3, whereas the light hangs at
// height 1.
TEST_F(FuseFirecrackersTest, CreationTiltsReadiesClonesInTheColumnAndReadsTheFlashTime) {
  Node& tmpl = itemTemplate("Cracker");
  family<FuseFirecrackers>(tmpl).Expl2Part = &emitter("Expl2");
  Node& item = place(tmpl, {2.0f, 0.0f, -3.0f});
  FuseFirecrackers& f = *item.get<FuseFirecrackers>();
  const glm::vec3 tilt = item.eulerAngles();
  EXPECT_LE(std::abs(signedAngle(tilt.x)), 3.0f + 1e-3f);
  EXPECT_LE(std::abs(signedAngle(tilt.y)), 30.0f + 1e-3f);
  EXPECT_LE(std::abs(signedAngle(tilt.z)), 3.0f + 1e-3f);
  const glm::vec3 level = item.child(0)->eulerAngles();
  EXPECT_NEAR(signedAngle(level.x) + signedAngle(level.y) + signedAngle(level.z), 0.0f, 1e-3f);
  ASSERT_TRUE(f.Expl && f.Expl2 && f.EL);
  for (ParticleEmitter* e : {f.Expl.get(), f.Expl2.get()}) {
    EXPECT_EQ(e->node().parent(), nullptr);
    const glm::vec3 p = e->node().position();
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.3f, 1e-5f);
    EXPECT_NEAR(p.z, -3.0f, 1e-5f);
  }
  EXPECT_NEAR(f.EL->node().position().y, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(f.EL->range, 6.0f);
  // The light clone exists from placement on but stays dark until Boom() raises it to
  // LightIntensity.
  EXPECT_FLOAT_EQ(f.EL->intensity, 0.0f);
  EXPECT_FLOAT_EQ(f.LightTime, 0.5f);
}

TEST_F(FuseFirecrackersTest, ZeroRandomAnglesLeaveTheItemAsPlaced) {
  Node& tmpl = itemTemplate("Cracker");
  family<FuseFirecrackers>(tmpl).RandomAngles = {0.0f, 0.0f, 0.0f};
  Node& item = place(tmpl);
  const glm::quat q = item.rotation();
  // Both q and -q describe the same rotation, hence the absolute value. Since w is the cosine of
  // half the angle, the 1e-6 tolerance allows a turn of only about 0.16 degrees.
  EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-6f);
}

// No frame is stepped here, so all these effects must happen inside the Boom() call itself. The
// mark lies flat at 0.001 although the item sits at 0.1, and each call lowers the body by 1: from
// 0.1 to -0.9, then to -1.9.
TEST_F(FuseFirecrackersTest, EachBoomLaysAMarkBangsFlashesAndDropsTheBody) {
  Node& tmpl = itemTemplate("Cracker");
  family<FuseFirecrackers>(tmpl).RandomAngles = {0.0f, 0.0f, 0.0f};
  Node& item = place(tmpl, {0.0f, 0.1f, 0.0f});
  FuseFirecrackers& f = *item.get<FuseFirecrackers>();
  f.Boom();
  ASSERT_EQ(marks().size(), 1u);
  Node& mark = *marks()[0];
  EXPECT_NEAR(mark.position().y, 0.001f, 1e-6f);
  EXPECT_NEAR(mark.eulerAngles().x, 90.0f, 1e-2f);
  EXPECT_EQ(mark.localScale(), glm::vec3(0.4f));
  EXPECT_TRUE(f.Expl->isPlaying());
  EXPECT_TRUE(f.Sound->isPlaying());
  EXPECT_FLOAT_EQ(f.Sound->minDistance, 20.0f);
  EXPECT_FLOAT_EQ(f.Sound->maxDistance, 400.0f);
  EXPECT_TRUE(f.Sound->clip->name == "bang_a" || f.Sound->clip->name == "bang_b");
  EXPECT_FLOAT_EQ(f.EL->intensity, 8.0f);
  EXPECT_NEAR(item.position().y, -0.9f, 1e-5f);
  f.Boom();
  EXPECT_EQ(marks().size(), 2u);
  EXPECT_NEAR(item.position().y, -1.9f, 1e-5f);
}

TEST_F(FuseFirecrackersTest, FlashFadesLinearlyToExactlyZero) {
  Node& tmpl = itemTemplate("Cracker");
  family<FuseFirecrackers>(tmpl);
  Node& item = place(tmpl);
  FuseFirecrackers& f = *item.get<FuseFirecrackers>();
  f.Boom();
  // Intensity after n frames is 8 * (1 - n / 30) and stays 0 from frame 30 on, so 15 frames give
  // 4. The cases must stay in ascending order because the world is only stepped forward between
  // them.
  struct Case {
    int frames;
    float intensity;
  };
  // LightTime 0.5 s = 30 frames of 1/60 s.
  for (const Case& c : {Case{15, 4.0f}, Case{29, 8.0f / 30.0f}, Case{30, 0.0f}, Case{45, 0.0f}}) {
    while (int(game.frame()) < c.frames) game.steps(1);
    EXPECT_NEAR(f.EL->intensity, c.intensity, 1e-4f) << "after frame " << c.frames;
    // The tolerance above would accept a value slightly below zero; this demands that the fade is
    // clamped.
    EXPECT_GE(f.EL->intensity, 0.0f);
  }
}

// A burst of duration 0 leaves no time to fade over, so LT stays at 0 and the light keeps the 8
// that Boom() gave it, even 30 frames later.
TEST_F(FuseFirecrackersTest, ZeroFlashTimeKeepsTheFlashLit) {
  Node& tmpl = itemTemplate("Cracker");
  family<FuseFirecrackers>(tmpl).ExplPart = &emitter("Instant", 0.0f);
  Node& item = place(tmpl);
  FuseFirecrackers& f = *item.get<FuseFirecrackers>();
  f.Boom();
  game.steps(30);
  EXPECT_FLOAT_EQ(f.LT, 0.0f);
  EXPECT_FLOAT_EQ(f.EL->intensity, 8.0f);
}

// Korsar countdown: W = 2, flame ends below 1.5, sparks below 1; lit by a tap before frame 1.
TEST_F(FuseFirecrackersTest, KorsarFlameSparksAndBangFollowTheCountdown) {
  Node& tmpl = itemTemplate("Korsar");
  KorsarFirecrackers& k = family<KorsarFirecrackers>(tmpl);
  k.Wait = 2.0f;
  k.WaitSmoke = 1.5f;
  k.WaitSpark = 1.0f;
  k.FlamePart = &childEmitter(tmpl, "Flame");
  k.SmokePart = &childEmitter(tmpl, "Smoke");
  k.SparkPart = &childEmitter(tmpl, "Spark");
  k.MatId = 1;
  k.Offset = 0.5f;
  k.AutoZoom = true;
  Node& item = place(tmpl);
  KorsarFirecrackers& c = *item.get<KorsarFirecrackers>();
  CameraController& rig = game.world.createNode("Rig").add<CameraController>();
  game.world.createNode("Cam", &rig.node());
  c.CamContr = &rig;
  c.onPointerClick();
  game.steps(1);  // frame 1: lit
  EXPECT_TRUE(c.flame);
  EXPECT_TRUE(c.FlamePart->isPlaying() && c.SmokePart->isPlaying() && c.SparkPart->isPlaying());
  // The lighting frame does not count down; Wait loses its first 1/60 s in frame 2.
  EXPECT_FLOAT_EQ(c.Wait, 2.0f);
  // Countdown from frame 2: Wait < 1.5 after 31 frames (frame 32), < 1 after 61 (frame 62),
  // <= 0 after 120 (frame 121, allowing for float rounding one frame later).
  game.steps(30);
  EXPECT_TRUE(c.FlamePart->isPlaying());
  game.steps(1);
  // Stopping ends emission only, and particles already in the air may live on, so isEmitting() is
  // the test here and not isPlaying().
  EXPECT_FALSE(c.FlamePart->system().isEmitting());
  // The burnt look must go onto the instance's own material. If the template's material moved too,
  // items placed from it later would start out burnt. Offset shifts the texture along x here,
  // while BlackDeathN shifts it along y.
  const Material* shifted = item.get<MeshRenderer>()->materials[1].get();
  EXPECT_EQ(shifted->offset, glm::vec2(0.5f, 0.0f));
  EXPECT_EQ(tmpl.get<MeshRenderer>()->materials[1]->offset, glm::vec2(0.0f, 0.0f));
  game.steps(30);
  EXPECT_FALSE(c.SparkPart->system().isEmitting());
  EXPECT_TRUE(rig.ZoomCondtn);
  EXPECT_TRUE(marks().empty());
  game.steps(60);
  if (!c.smoke) game.steps(1);
  EXPECT_TRUE(c.smoke);
  EXPECT_EQ(marks().size(), 1u);
  EXPECT_FALSE(c.SmokePart->system().isEmitting());
  // Two more seconds with the countdown used up must not lay a second mark.
  game.steps(120);
  EXPECT_EQ(marks().size(), 1u);
}

// Wait and its two thresholds keep their defaults. Frame 1 only lights the item; frame 2 then ends
// the flame, ends the sparks and bangs all at once. Setting activ lights it without going through
// onPointerClick().
TEST_F(FuseFirecrackersTest, KorsarWithNoWaitBangsOnTheFirstBurningFrame) {
  Node& tmpl = itemTemplate("Korsar");
  KorsarFirecrackers& k = family<KorsarFirecrackers>(tmpl);
  k.FlamePart = &childEmitter(tmpl, "Flame");
  k.SmokePart = &childEmitter(tmpl, "Smoke");
  k.SparkPart = &childEmitter(tmpl, "Spark");
  Node& item = place(tmpl);
  KorsarFirecrackers& c = *item.get<KorsarFirecrackers>();
  c.activ = true;
  game.steps(1);
  EXPECT_FALSE(c.smoke);
  game.steps(1);
  EXPECT_TRUE(c.smoke);
  EXPECT_FALSE(c.FlamePart->system().isEmitting());
  EXPECT_FALSE(c.SparkPart->system().isEmitting());
}

class BlackDeathNTest : public FuseFirecrackersTest {
 protected:
  // Returns the placed instance, not the template's component. WaitStopFire and WaitBoom run from
  // ignition, but WaitStartFlame runs from the moment the fuse fire goes out: 1, 0.5 and 3 mean
  // fire out at 1 s, flare at 1.5 s and bang at 3 s.
  BlackDeathN& make(float stopFire, float startFlame, float boom, bool autoZoom) {
    Node& tmpl = itemTemplate("BlackDeathN");
    BlackDeathN& b = family<BlackDeathN>(tmpl);
    b.WaitStopFire = stopFire;
    b.WaitStartFlame = startFlame;
    b.WaitBoom = boom;
    b.FirePart = &childEmitter(tmpl, "Fire");
    b.SmokePart = &childEmitter(tmpl, "Smoke");
    b.SparksPart = &childEmitter(tmpl, "Sparks");
    LightKorsar& light = b.FirePart->node().add<LightKorsar>();
    light.Light = &b.FirePart->node().add<PointLight>();
    light.Light->range = 1.0f;
    b.FireLight = &light;
    b.MatId = 2;
    b.Offset = 0.25f;
    b.AutoZoom = autoZoom;
    BlackDeathN& c = *place(tmpl).get<BlackDeathN>();
    rig = &game.world.createNode("Rig").add<CameraController>();
    game.world.createNode("Cam", &rig->node());
    c.CamContr = rig;
    return c;
  }
  // Null until make() has run; the node it sits on belongs to the world.
  CameraController* rig = nullptr;
};

TEST_F(BlackDeathNTest, FireGoesOutFlaresAndBangsOnSchedule) {
  BlackDeathN& b = make(1.0f, 0.5f, 3.0f, true);
  b.activ = true;
  game.steps(1);  // frame 1, t = 1/60: lit
  EXPECT_TRUE(b.flame);
  EXPECT_TRUE(b.FirePart->isPlaying() && b.SmokePart->isPlaying());
  EXPECT_FALSE(b.SparksPart->isPlaying());
  // Frame 62 is 61/60 s after ignition, one frame past the limit. The checks at frames 92 and 182
  // keep the same margin.
  game.steps(61);  // 1 s later: the fuse fire is out, the body shows its burnt fuse
  EXPECT_FALSE(b.FirePart->system().isEmitting());
  EXPECT_EQ(b.get<MeshRenderer>()->materials[2]->offset, glm::vec2(0.0f, 0.25f));
  EXPECT_TRUE(rig->ZoomCondtn);
  game.steps(30);  // 0.5 s more: the flare
  EXPECT_TRUE(b.FirePart->system().isEmitting());
  EXPECT_TRUE(b.SparksPart->isPlaying());
  // The flare reuses the fire and smoke emitters, so their settings have to be rewritten on the
  // running instance.
  EXPECT_EQ(b.FirePart->main().startLifetime, MinMaxCurve::between(0.2f, 0.25f));
  EXPECT_EQ(b.FirePart->emission().rateOverTime, MinMaxCurve::constant(50.0f));
  EXPECT_EQ(b.SmokePart->main().startSize, MinMaxCurve::between(1.25f, 1.5f));
  EXPECT_EQ(b.SmokePart->emission().rateOverTime, MinMaxCurve::constant(20.0f));
  EXPECT_TRUE(b.FireLight->ChangeRange);
  EXPECT_TRUE(marks().empty());
  game.steps(90);  // 3 s after ignition: the bang
  EXPECT_EQ(marks().size(), 1u);
  EXPECT_FALSE(b.FirePart->system().isEmitting());
  EXPECT_FALSE(b.SparksPart->system().isEmitting());
  EXPECT_FALSE(b.SmokePart->system().isEmitting());
}

// The bang is due at 1.5 s and the flare at 1 + 1 = 2 s. Frame 92 lies between them, so there is a
// mark but no sparks yet; frame 122 is just past 2 s. The bang must not cancel the pending flare.
TEST_F(BlackDeathNTest, ABangBeforeTheFlareStillLetsTheFlareStartLater) {
  BlackDeathN& b = make(1.0f, 1.0f, 1.5f, false);
  b.activ = true;
  game.steps(1 + 91);
  EXPECT_EQ(marks().size(), 1u);
  EXPECT_FALSE(b.SparksPart->isPlaying());
  EXPECT_FALSE(rig->ZoomCondtn);  // the item does not want auto-zoom
  game.steps(30);
  EXPECT_TRUE(b.SparksPart->isPlaying());
  EXPECT_TRUE(b.FirePart->system().isEmitting());
}

// FireStart() is called directly, without a fuse. The delay before the bang is the duration of
// FierPart: 1.5 s is 90 frames, so no mark may appear in the first 89. Both phases share one
// SoundSource, so Boom() has to replace the clip and raise minDistance from 10 to 20.
TEST_F(FuseFirecrackersTest, ZhmyhNFizzesForTheEmitterDurationThenBangs) {
  Node& tmpl = itemTemplate("ZhmyhN");
  ZhmyhN& z = family<ZhmyhN>(tmpl);
  z.FierPart = &childEmitter(tmpl, "Fizz", 1.5f, false);
  z.ZhmyhSound = clip("fizz");
  ZhmyhN& c = *place(tmpl).get<ZhmyhN>();
  c.FireStart();
  EXPECT_EQ(c.Sound->clip->name, "fizz");
  EXPECT_FLOAT_EQ(c.Sound->minDistance, 10.0f);
  EXPECT_TRUE(c.FierPart->isPlaying());
  game.steps(89);
  EXPECT_TRUE(marks().empty());
  game.steps(1);  // 1.5 s: the delayed Boom
  EXPECT_EQ(marks().size(), 1u);
  EXPECT_FLOAT_EQ(c.Sound->minDistance, 20.0f);
  EXPECT_NE(c.Sound->clip->name, "fizz");
}

}  // namespace
}  // namespace fw::test
