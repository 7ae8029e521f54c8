/*
 * Checks what NLO prepares in its first frame, on a hand-built flyer with no fuse event or launch.
 * One template is built and placed, one step is run, and then the placed copy is checked for its
 * fuse material and flame layout, and the template for having kept its own material.
 */
#include <gtest/gtest.h>

#include "aerial/nlo.h"
#include "aerial_fixture.h"
#include "platform/graphics/mesh_renderer.h"

namespace fw::test {
namespace {

// Flyer { NLO } ├─ Fuse0 … Fuse7 { MeshRenderer } └─ Smoke { emitter }
class FlyerTest : public AerialFixture {
 protected:
  Node& flyerTemplate() {
    World& w = game.world;
    Node& root = w.createTemplateNode("Flyer");
    NLO& nlo = root.add<NLO>();
    for (int i = 0; i < 8; ++i) {
      MeshRenderer& m = w.createTemplateNode("Fuse" + std::to_string(i), &root).add<MeshRenderer>();
      // Eight separate materials, so that finding a single shared one later proves they were
      // replaced.
      m.materials.push_back(std::make_shared<Material>(Material{"fuse" + std::to_string(i), "fuse"}));
      nlo.Fitils.push_back(&m.node());
    }
    Node& smoke = w.createTemplateNode("Smoke", &root);
    smoke.setLocalPosition({0.0f, 0.1f, 0.0f});
    ParticleEmitter& e = smoke.add<ParticleEmitter>();
    // Off, or the smoke itself could play and break the silence check at the end.
    e.config.main.playOnAwake = false;
    nlo.Smoke = &e;
    nlo.Fire = &emitter("Flame");
    nlo.VzletFire = &emitter("LiftFlame");
    nlo.FitilLenght = 0.6f;
    return root;
  }
};

TEST_F(FlyerTest, FirstFrameSharesOneFuseMaterialAndLaysOutTheFlames) {
  Node& tmpl = flyerTemplate();
  Node& n = place(tmpl, {0.0f, 0.05f, 0.0f});
  game.steps(1);
  const NLO& nlo = *n.get<NLO>();
  // A yaw of -30 can read back as 330, so it is made signed before the range check. Whole degrees
  // below 30 end at 29.
  const float turn = signedAngle(n.localEulerAngles().y);
  EXPECT_NEAR(turn, std::round(turn), 1e-2f);
  EXPECT_GE(turn, -30.0f - 1e-2f);
  EXPECT_LE(turn, 29.0f + 1e-2f);

  ASSERT_NE(nlo.Mat, nullptr);
  EXPECT_EQ(nlo.Mat->tiling, glm::vec2(1.0f, 0.15f));
  for (const auto& fuse : nlo.Fitils) EXPECT_EQ(fuse->get<MeshRenderer>()->sharedMaterial(), nlo.Mat);
  // Materials are held by shared pointer: tiling set on the template's own would also show in
  // flyers placed from it later.
  EXPECT_EQ(tmpl.child(0)->get<MeshRenderer>()->materials[0]->tiling, glm::vec2(1.0f)) << "the template keeps its own";

  ASSERT_EQ(nlo.Fires.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const ParticleEmitter* flame = nlo.Fires[size_t(i)].get();
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->node().parent(), &n);
    EXPECT_EQ(flame->node().localPosition(), glm::vec3(0.0f, 0.25f, 0.0f));
    const glm::vec3 e = flame->node().localEulerAngles();
    EXPECT_NEAR(e.x, 1.0f, 1e-3f);
    EXPECT_NEAR(e.y, 45.0f * float(i), 1e-3f);
  }

  // The lift-off flames stand in a ring about the vertical through the smoke, 45 degrees apart.
  const Node& smoke = nlo.Smoke->node();
  ASSERT_EQ(smoke.childCount(), 8u);
  // Offsets from the centre keep the checks below independent of the yaw the flyer took.
  const glm::vec3 centre = smoke.position();
  std::vector<float> bearings;
  for (size_t i = 0; i < 8; ++i) {
    const glm::vec3 d = smoke.child(i)->position() - centre;
    EXPECT_NEAR(glm::length(glm::vec2(d.x, d.z)), std::hypot(1.675f, 0.25f), 1e-4f);
    EXPECT_NEAR(d.y, -0.25f, 1e-4f);
    bearings.push_back(std::atan2(d.x, d.z));
  }
  for (size_t i = 1; i < 8; ++i) {
    // atan2 jumps from 180 to -180: going from 170 to -145 gives -315, and adding 360 restores the
    // 45.
    float step = glm::degrees(bearings[i] - bearings[i - 1]);
    if (step < 0.0f) step += 360.0f;
    EXPECT_NEAR(step, 45.0f, 1e-2f);
  }
  game.steps(120);
  EXPECT_TRUE(trace.of("emitter_play").empty()) << "nothing plays them";
}

}  // namespace
}  // namespace fw::test
