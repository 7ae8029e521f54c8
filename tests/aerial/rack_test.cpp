/*
 * These tests place copies of a rack template, step the world frame by frame and read the copy's
 * own components. They cover the pose drawn on the first frame, the lighting of the fuses once the
 * item is active, and the light's flicker and fade. The item is activated by a pointer click or by
 * setting activ directly, and the light is then followed through the rack's faza, range and wait
 * fields.
 */
#include <gtest/gtest.h>

#include <set>

#include "aerial/rk7.h"
#include "aerial_fixture.h"
#include "ignition/fitil.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

// Rack { Pyrotechnics, RK7, PointLight } ├─ Fitil0 … Fitil5 { fitil, SoundSource } └─ FIT { MeshRenderer }
// The fuses do not light themselves, so only the rack can.
class RackTest : public AerialFixture {
 protected:
  // Fuses go into Fitils in creation order, so index i is node "Fitil" plus i. A startIntensity
  // above zero makes the rack begin with a falling light instead of a rising one.
  Node& rackTemplate(float startIntensity = 0.0f, int fuses = 6) {
    World& w = game.world;
    Node& root = w.createTemplateNode("Rack");
    root.add<Pyrotechnics>();
    RK7& rack = root.add<RK7>();
    root.add<PointLight>().intensity = startIntensity;
    for (int i = 0; i < fuses; ++i) {
      Node& fuse = w.createTemplateNode("Fitil" + std::to_string(i), &root);
      fitil& f = fuse.add<fitil>();
      f.SetPyro = false;
      f._fitSpeed = 1.0f;
      fuse.add<SoundSource>();
      w.createTemplateNode("FIT", &fuse).add<MeshRenderer>().materials.push_back(std::make_shared<Material>());
      rack.Fitils.push_back(&f);
    }
    return root;
  }
};

TEST_F(RackTest, FirstFrameTurnsTheRackByAWholeDegreeBetweenMinus45AndMinus59) {
  Node& tmpl = rackTemplate();
  std::vector<Node*> racks;
  for (int i = 0; i < 12; ++i) racks.push_back(&place(tmpl));
  game.steps(1);
  std::set<int> turns;
  for (Node* n : racks) {
    const glm::vec3 e = n->localEulerAngles();
    const float y = signedAngle(e.y);
    EXPECT_NEAR(y, std::round(y), 1e-2f);
    EXPECT_GE(y, -59.0f - 1e-2f);
    EXPECT_LE(y, -45.0f + 1e-2f);
    EXPECT_LE(std::abs(signedAngle(e.x)), 3.0f + 1e-3f);
    EXPECT_LE(std::abs(signedAngle(e.z)), 3.0f + 1e-2f);
    turns.insert(int(std::round(y)));
    EXPECT_EQ(n->get<RK7>()->Svet.get(), n->get<PointLight>());
  }
  // Fifteen whole degrees are possible and twelve racks may repeat some, so four different turns
  // are enough to show that each rack draws its own.
  EXPECT_GT(turns.size(), 3u);
}

TEST_F(RackTest, LightingTheItemLightsTheFirstFiveFusesAtOnce) {
  Node& rack = place(rackTemplate());
  game.steps(2);
  RK7& r = *rack.get<RK7>();
  EXPECT_FALSE(r.Play);
  rack.get<Pyrotechnics>()->onPointerClick();
  game.steps(1);
  EXPECT_TRUE(r.Play);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.Fitils[size_t(i)]->Play, i < 5) << "fuse " << i;
  EXPECT_EQ(rack.get<PointLight>()->intensity, 0.0f) << "nothing else in that frame";
}

TEST_F(RackTest, ARackWithFewerFusesLightsThoseItHas) {
  // Three fuses are fewer than the five lit at once, so the lighting has to stop at the end of the
  // list.
  Node& rack = place(rackTemplate(0.0f, 3));
  rack.get<Pyrotechnics>()->activ = true;
  game.steps(2);
  for (const auto& f : rack.get<RK7>()->Fitils) EXPECT_TRUE(f->Play);
}

TEST_F(RackTest, TheLightFlickersBetweenItsThresholdsFor315SecondsThenFades) {
  Node& rack = place(rackTemplate());
  rack.get<Pyrotechnics>()->activ = true;
  game.steps(1);  // lights the fuses
  RK7& r = *rack.get<RK7>();
  const PointLight& light = *rack.get<PointLight>();
  game.steps(1);  // the first active frame only picks the first threshold
  EXPECT_EQ(light.intensity, 0.0f);
  EXPECT_TRUE(r.faza);
  EXPECT_GE(r.range, 1.6f);
  EXPECT_LE(r.range, 1.8f);
  // The curve starts with the frame that picked the threshold, so each later entry has a
  // predecessor to subtract.
  std::vector<float> curve{light.intensity};
  while (r.wait > 0.0f) {
    game.steps(1);
    curve.push_back(light.intensity);
  }
  EXPECT_NEAR(int(curve.size()), framesFor(3.15), 1) << "3.15 s of flicker from the ignition frame";
  int turns = 0;
  float low = 10.0f, high = 0.0f;
  for (size_t k = 1; k < curve.size(); ++k) {
    const float step = curve[k] - curve[k - 1];
    // At 60 frames per second, 6 per second is 0.1 a frame. A frame that reverses the direction
    // leaves the intensity alone, so a zero step marks a turn.
    EXPECT_TRUE(std::abs(std::abs(step) - 0.1f) < 1e-4f || step == 0.0f) << "6 per second or a turn, frame " << k;
    if (step == 0.0f) ++turns;
    // The climb from dark to a threshold of 1.6 to 1.8 takes up to about 18 frames and would
    // otherwise count as the minimum.
    if (k > 20) low = std::min(low, curve[k]);
    high = std::max(high, curve[k]);
  }
  EXPECT_GE(turns, 4);
  EXPECT_LE(high, 1.8f + 0.1f);
  EXPECT_GE(low, 1.2f - 0.1f);
  // Then down at 18 per second to dark, and it stays dark.
  const float before = light.intensity;
  game.steps(1);
  EXPECT_NEAR(light.intensity, std::max(0.0f, before - 0.3f), 1e-4f);
  game.steps(framesFor(0.2));
  EXPECT_EQ(light.intensity, 0.0f);
  game.steps(30);
  EXPECT_EQ(light.intensity, 0.0f);
}

TEST_F(RackTest, ABrightLightFirstFallsToDarkBeforeTheFlicker) {
  Node& rack = place(rackTemplate(2.0f));
  rack.get<Pyrotechnics>()->activ = true;
  game.steps(1);
  const PointLight& light = *rack.get<PointLight>();
  // A third of a second is 20 frames of 0.1, which brings 2 down to 0 with the phase not yet
  // switched.
  game.steps(framesFor(1.0 / 3.0));  // 2 at 6 per second
  EXPECT_NEAR(light.intensity, 0.0f, 1e-4f);
  EXPECT_FALSE(rack.get<RK7>()->faza);
  game.steps(2);
  EXPECT_TRUE(rack.get<RK7>()->faza);
  game.steps(10);
  EXPECT_GT(light.intensity, 0.5f);
}

}  // namespace
}  // namespace fw::test
