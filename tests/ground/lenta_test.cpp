/*
 * Builds a firecracker belt out of nodes, lights it through `activ` on its Pyrotechnics, steps the
 * world at 60 frames per second and reads the result from the Lenta fields, the node tree and the
 * trace. The tests follow one life in order: placement at creation, the lead burning down, the
 * hand-over to the belt, then the run of 24 bangs. Bangs, marks and sounds are counted from the
 * trace, which keeps growing until a test clears it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ground/lenta.h"
#include "ground_fixture.h"

namespace fw::test {
namespace {

// Root { Pyrotechnics, Lenta, mesh }: Fitil └─ FIT, LENTA_FITIL, 24 firecrackers, Svet, Shadow.
class LentaTest : public GroundFixture {
 protected:
  // Child order matters to the tests: Fitil is child 0, LENTA_FITIL child 1 and the firecrackers
  // children 2 to 25, so cracker k is child(k + 2). Speeds are in scale per second, minW and maxW
  // in seconds.
  Node& make(float fit1Speed, float fit2Speed, float minW, float maxW, bool autoZoom = false) {
    Node& tmpl = game.world.createTemplateNode("Lenta");
    tmpl.add<Pyrotechnics>().AutoZoom = autoZoom;
    Lenta& l = tmpl.add<Lenta>();
    Node& lead = game.world.createTemplateNode("Fitil", &tmpl);
    game.world.createTemplateNode("FIT", &lead).add<MeshRenderer>().materials.push_back(std::make_shared<Material>());
    game.world.createTemplateNode("LENTA_FITIL", &tmpl)
        .add<MeshRenderer>()
        .materials.push_back(std::make_shared<Material>());
    for (int k = 0; k < Lenta::kFirecrackers; ++k) {
      Node& c = game.world.createTemplateNode("Cracker" + std::to_string(k), &tmpl);
      c.setLocalPosition({0.02f * float(k), 0.0f, 0.0f});
    }
    game.world.createTemplateNode("Svet", &tmpl).add<PointLight>().intensity = 0.0f;
    game.world.createTemplateNode("Shadow", &tmpl);
    l._fitFire = &emitter("Fire");
    l._fitSmoke = &emitter("Smoke");
    BoomEmitter = &emitter("Bang");
    BoomEmitter->node().setTag("Bang");
    BoomEmitter->config.main.playOnAwake = true;
    l.BoomPart = BoomEmitter;
    l.Fit1_Speed = fit1Speed;
    l.Fit2_Speed = fit2Speed;
    l.MinW = minW;
    l.MaxW = maxW;
    l.boomsled = &markTemplate();
    l.BoomSound = {clip("pop_a"), clip("pop_b")};
    l.AudioFit = &GameWorld::addHiss(lead);
    l.AudioBoom = &tmpl.add<SoundSource>();
    return place(tmpl, {0.0f, 0.02f, 0.0f});
  }
  ParticleEmitter* BoomEmitter = nullptr;
};

TEST_F(LentaTest, CreationPutsTheBeltOnItsCircleAtAWholeDegreeTurn) {
  std::set<int> turns;
  for (int n = 0; n < 400; ++n) {
    Node& belt = make(1.0f, 1.0f, 0.1f, 0.1f);
    const glm::vec3 p = belt.position();
    EXPECT_NEAR(std::hypot(p.x, p.z), 0.25f, 1e-4f);
    EXPECT_NEAR(p.y, 0.02f, 1e-6f);
    // Undoes the placement: the angle on the circle must have a whole size in degrees, so 30° at
    // (−0.2165, 0.125) passes and 30.5° fails. The 400 draws are there so that both ends, 15 and
    // 74, turn up.
    const float turn = std::atan2(p.z, -p.x) * 180.0f / 3.14159265f;
    const float rounded = std::round(std::abs(turn));
    EXPECT_NEAR(std::abs(turn), rounded, 1e-2f);
    turns.insert(int(rounded));
    const Lenta& l = *belt.get<Lenta>();
    EXPECT_EQ(l.fire->node().parent(), belt.find("Fitil"));
    EXPECT_NEAR(l.fire->node().localPosition().y, 0.26f, 1e-6f);
    EXPECT_NEAR(l.smoke->node().localPosition().y, 0.295f, 1e-6f);
    // Folds the angle first, so that 280° is compared as −80°.
    const float leadZ = signedAngle(belt.find("Fitil")->localEulerAngles().z);
    EXPECT_GE(leadZ, -90.0f - 1e-2f);
    EXPECT_LE(leadZ, -70.0f + 1e-2f);
  }
  EXPECT_EQ(*turns.begin(), 15);
  EXPECT_EQ(*turns.rbegin(), 74);
}

TEST_F(LentaTest, TwentyFourBangsAndEightMarksAtRisingHeights) {
  struct Case {
    float fit2Speed, minW, maxW;
  };
  for (const Case& c : {Case{0.1f, 0.05f, 0.2f}, Case{3.0f, 0.0f, 0.02f}, Case{1.0f, 0.3f, 0.3f}}) {
    // Without this the second case would also count the first one's bangs and find 48.
    trace.entries.clear();
    Node& belt = make(2.0f, c.fit2Speed, c.minW, c.maxW);
    Lenta& l = *belt.get<Lenta>();
    belt.get<Pyrotechnics>()->activ = true;
    // Twelve seconds cover the slowest case: 0.5 s of lead and 24 waits of 0.3 s come to 7.7 s.
    game.steps(60 * 12);
    EXPECT_EQ(l.i, 24);
    EXPECT_EQ(trace.of("clone", "tag", "Bang").size(), 24u);
    EXPECT_EQ(trace.of("sound", "clip", "pop_").size(), 24u);
    std::vector<float> heights;
    for (const auto& e : trace.of("clone", "tag", "Exp")) heights.push_back(e["pos"][1].get<float>());
    ASSERT_EQ(heights.size(), 8u);
    // Marks rise in the order they are made, from 0.001 for the first to 0.008 for the eighth, so
    // no two share a plane.
    for (size_t k = 0; k < heights.size(); ++k) EXPECT_NEAR(heights[k], 0.001f * float(k + 1), 1e-6f);
    for (size_t k = 2; k < 26; ++k) EXPECT_FALSE(belt.child(k)->activeSelf());
    EXPECT_EQ(belt.find("Shadow"), nullptr);
    EXPECT_TRUE(l.fit2);
    for (Node* m : marks()) game.world.destroyImmediate(*m);
  }
}

TEST_F(LentaTest, LeadBurnsThenFireMovesToTheBeltAndTheHissQuietens) {
  Node& belt = make(1.0f, 0.5f, 0.5f, 0.5f, true);
  Lenta& l = *belt.get<Lenta>();
  belt.get<Pyrotechnics>()->activ = true;
  game.steps(1);
  EXPECT_TRUE(l.fit && l.fire->isPlaying() && l.AudioFit->isPlaying());
  EXPECT_NEAR(l.Fitil1->localScale().y, 1.0f - 1.0f / 60.0f, 1e-5f);
  EXPECT_NEAR(l.Fit1Mat->tiling.y, 0.25f * l.Fitil1->localScale().y, 1e-6f);
  EXPECT_NEAR(l.fire->node().localPosition().y, 0.26f - 0.25f / 60.0f, 1e-5f);
  EXPECT_FALSE(l.swap);
  game.steps(59);
  // Sixty subtractions of 1/60 reach zero only to within rounding, so the swap may come one frame
  // later.
  if (!l.swap) game.steps(1);
  EXPECT_TRUE(l.swap);
  EXPECT_EQ(l.fire->node().parent(), &belt);
  EXPECT_FLOAT_EQ(l.AudioFit->volume, 0.2f);
  // The first bang has already hidden cracker 0 and lit Svet while `i` is still 0: the counter
  // moves on after the bang, not with it.
  EXPECT_EQ(l.i, 0);
  EXPECT_FALSE(belt.child(2)->activeSelf());
  EXPECT_FLOAT_EQ(l.Svet->intensity, 3.0f - 0.0f);
  // The flash must fade from 3 to dark within six frames. The next bang is 0.5 s, or 30 frames,
  // away, so it cannot light Svet again in between.
  game.steps(6);
  EXPECT_NEAR(l.Svet->intensity, 0.0f, 1e-5f);
  EXPECT_GE(l.Svet->intensity, 0.0f);
  EXPECT_EQ(trace.of("call", "method", "Zoom").size(), 1u);
}

TEST_F(LentaTest, TheBeltSettlesBetweenBangsEvenAfterItsFuseIsSpent) {
  // At speed 50 a fuse of scale 1 is gone in about two frames, while the bangs take some 7 s, so
  // nearly all the settling happens with no fuse left.
  Node& belt = make(5.0f, 50.0f, 0.3f, 0.3f);
  Lenta& l = *belt.get<Lenta>();
  belt.get<Pyrotechnics>()->activ = true;
  game.steps(60 * 9);
  EXPECT_EQ(l.i, 24);
  EXPECT_LE(l.anglez, 12.0f);
  EXPECT_LE(std::abs(signedAngle(belt.eulerAngles().z)), 12.0f);
}

TEST_F(LentaTest, NoZoomCallWithoutTheItemsWish) {
  Node& belt = make(1.0f, 1.0f, 0.1f, 0.1f, false);
  belt.get<Pyrotechnics>()->activ = true;
  game.steps(120);
  EXPECT_TRUE(trace.of("call", "method", "Zoom").empty());
}

}  // namespace
}  // namespace fw::test
