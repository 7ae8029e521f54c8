/*
 * Tests Flash on a small hand-built item instead of loaded content. The fixture builds a template,
 * the tests place a copy and step once so that it readies its burst, and most then call Boom
 * directly without a fuse. Checks cover the first frame, what Boom changes at once, and how the
 * light and the ground mark develop as further frames run.
 */
#include <gtest/gtest.h>

#include "aerial/flash.h"
#include "aerial_fixture.h"
#include "platform/core/euler.h"
#include "platform/graphics/decal.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

// Flash { Pyrotechnics, Flash } ├─ Fitil { SoundSource } ├─ Body └─ Svet { PointLight }
class FlashTest : public AerialFixture {
 protected:
  Flash& flashTemplate(float markSize = 1.0f) {
    World& w = game.world;
    Node& root = w.createTemplateNode("FlashItem");
    root.add<Pyrotechnics>();
    Flash& f = root.add<Flash>();
    // The fuse holder is created first because a test reaches it as child(0).
    w.createTemplateNode("Fitil", &root).add<SoundSource>();
    w.createTemplateNode("Body", &root);
    Node& svet = w.createTemplateNode("Svet", &root);
    svet.setLocalPosition({0.0f, 1.3f, 0.0f});
    svet.add<PointLight>().intensity = 0.0f;
    f.boom_part = &emitter("FlashBurst", "Exp");
    Node& mark = w.createTemplateNode("Mark");
    mark.setTag("Exp");
    // Must differ from the 0.1 where growth starts and from the sizes in the mark cases, so that
    // an untouched scale can be told apart.
    mark.setLocalScale({0.7f, 0.7f, 0.7f});
    mark.add<Decal>();
    f._boom_sled = &mark;
    f._boomSledSise = markSize;
    f.Expl = clips("flash");
    return f;
  }
  Flash& bang(Flash& tmpl, const glm::vec3& at = glm::vec3(0.0f)) {
    Node& n = place(tmpl.node(), at);
    // Boom comes after one step, since the burst it plays is readied in the item's first frame.
    game.steps(1);
    Flash& f = *n.get<Flash>();
    f.Boom();
    return f;
  }
};

TEST_F(FlashTest, FirstFrameLeansTheFlashKeepsItsFuseUprightAndReadiesTheBurstOverItsSpot) {
  Node& n = place(flashTemplate().node(), {4.0f, 0.1f, -3.0f});
  game.steps(1);
  const Flash& f = *n.get<Flash>();
  EXPECT_LE(std::abs(f.anglex), 3.0f);
  EXPECT_LE(std::abs(f.angley), 30.0f);
  EXPECT_LE(std::abs(f.anglez), 3.0f);
  // q and -q are the same rotation, hence the absolute value. A dot above 1 - 1e-6 means the two
  // differ by less than about 0.17 degrees.
  EXPECT_GT(std::abs(glm::dot(n.rotation(), eulerToQuat({f.anglex, f.angley, f.anglez}))), 1.0f - 1e-6f);
  EXPECT_GT(std::abs(glm::dot(n.child(0)->rotation(), glm::quat(1, 0, 0, 0))), 1.0f - 1e-6f);
  ASSERT_TRUE(f.boomInst);
  EXPECT_EQ(f.boomInst->node().parent(), nullptr);
  // Over the spot it stands on, at the burst's own height.
  EXPECT_LT(glm::distance(f.boomInst->node().position(), glm::vec3(4.0f, 0.35f, -3.0f)), 1e-6f);
  EXPECT_FALSE(f.boomInst->isPlaying());
  EXPECT_EQ(f.Audio.get(), n.find("Fitil")->get<SoundSource>());
  EXPECT_EQ(f.Svet.get(), n.find("Svet")->get<PointLight>());
}

TEST_F(FlashTest, BoomBangsBurstsLaysTheMarkUnderItAndSinksTheItem) {
  Flash& tmpl = flashTemplate();
  Node& n = place(tmpl.node(), {4.0f, 0.1f, -3.0f});
  game.steps(1);
  Flash& f = *n.get<Flash>();
  // Copied before Boom moves the item; the sink is checked along its own leaning up axis, not
  // straight down.
  const glm::vec3 before = n.position(), up = n.up();
  f.Boom();
  EXPECT_TRUE(f.boom);
  EXPECT_TRUE(f.boomInst->isPlaying());
  EXPECT_FLOAT_EQ(f.Audio->minDistance, 20.0f);
  EXPECT_FLOAT_EQ(f.Audio->maxDistance, 400.0f);
  ASSERT_EQ(sounds("flash").size(), 1u);
  EXPECT_TRUE(sounds("flash")[0]["once"].get<bool>());
  ASSERT_TRUE(f.boomsld);
  EXPECT_EQ(f.boomsld->parent(), nullptr);
  EXPECT_LT(glm::distance(f.boomsld->position(), glm::vec3(4.0f, 0.001f, -3.0f)), 1e-6f);
  EXPECT_EQ(f.angley, std::round(f.angley));
  EXPECT_GT(std::abs(glm::dot(f.boomsld->rotation(), eulerToQuat({90.0f, 0.0f, f.angley}))), 1.0f - 1e-6f);
  EXPECT_LT(glm::distance(n.position(), before - up), 1e-5f);
}

// Seconds count from Boom, not from the previous row, so rows must be in rising order: the loop
// steps only the difference.
struct LightCase {
  double seconds;
  float intensity;
};

TEST_F(FlashTest, TheLightClimbsHoldsAndFallsWithinASecondAndAHalf) {
  Flash& f = bang(flashTemplate());
  const PointLight& light = *f.Svet;
  // Frame k after Boom has run k steps: +1/6 per frame up to 2.5 (0.25 s), held until 1.075 s,
  // then -1/6 per frame down to dark; nothing changes after 1.5 s.
  const std::vector<LightCase> curve{{0.1, 1.0f},  {0.25, 2.5f}, {0.5, 2.5f},        {1.0, 2.5f},
                                     {1.2, 2.5f - 8.0f / 6.0f}, {1.4, 0.0f}, {2.0, 0.0f}};
  double at = 0.0;
  for (const LightCase& c : curve) {
    game.steps(framesFor(c.seconds - at));
    at = c.seconds;
    // The 1.2 s row is step 72; falling began at step 65, the first past 1.075 s, so 8 steps of
    // 1/6 are gone: 2.5 - 1.333 = 1.167.
    EXPECT_NEAR(light.intensity, c.intensity, 1e-4f) << "at " << c.seconds << " s";
  }
  EXPECT_GE(f.wait, 1.5f);
}

struct MarkCase {
  const char* name;
  float finalSize;
  double seconds;
  glm::vec3 scale;
  // CutShort widens this: one extra step adds 1/60 to both x and y, a distance of about 0.0236,
  // just inside its 0.025.
  float tolerance = 1e-4f;
};

class FlashMarkTest : public FlashTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(FlashMarkTest, TheGroundMarkGrowsByOnePerSecondTowardsItsSize) {
  const MarkCase& c = GetParam();
  Flash& f = bang(flashTemplate(c.finalSize));
  // Growth runs from 0.1 in x and y, with z at 1: after 0.5 s that gives 0.6, and a size of 1 is
  // passed at 0.1 + 55/60, about 1.0167.
  game.steps(framesFor(c.seconds));
  EXPECT_LT(glm::distance(f.boomsld->localScale(), c.scale), c.tolerance) << f.boomsld->localScale().x;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlashMarkTest,
                         testing::Values(MarkCase{"Growing", 1.0f, 0.5, {0.6f, 0.6f, 1.0f}},
                                         // Stops at the first step that reaches the size.
                                         MarkCase{"Grown", 1.0f, 1.2, {1.0f + 1.0f / 60.0f, 1.0f + 1.0f / 60.0f, 1.0f}},
                                         // Growth ends with the effect after 1.5 s (the summed frame
                                         // times may let a 91st step in).
                                         MarkCase{"CutShort", 3.0f, 3.0, {1.6f, 1.6f, 1.0f}, 0.025f},
                                         // Smaller than the start size: the template's scale stays.
                                         MarkCase{"KeepsTemplateScale", 0.05f, 1.0, {0.7f, 0.7f, 0.7f}}),
                         [](const testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace fw::test
