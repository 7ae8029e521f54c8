#include <gtest/gtest.h>

#include "game_world.h"
#include "ignition/fitilold.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

class FitiloldTest : public testing::Test {
 protected:
  // Item { Pyrotechnics } └─ Fitil { fitilold, SoundSource } at local `start`.
  fitilold& makeItem(int pipka, glm::vec3 start, glm::vec3 speed, float wait = 3.0f, float iskr = 2.0f) {
    Node& tmpl = game.world.createTemplateNode("Old");
    tmpl.add<Pyrotechnics>();
    Node& fuse = game.world.createTemplateNode("Fitil", &tmpl);
    fuse.setLocalPosition(start);
    fitilold& f = fuse.add<fitilold>();
    f.fit_fire = game.emitterTemplate("fire", false).get<ParticleEmitter>();
    f.fit_smoke = game.emitterTemplate("smoke", false).get<ParticleEmitter>();
    f.fit_speed = speed;
    f.pipka = pipka;
    f.Wait = wait;
    f.iskr_stop = iskr;
    f.randomang = 0.0f;  // keep the node's axes aligned so the move is easy to follow
    GameWorld::addHiss(fuse);
    Node& item = game.world.instantiate(tmpl, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    item_ = item.get<Pyrotechnics>();
    return *item.find("Fitil")->get<fitilold>();
  }
  GameWorld game{"fitilold"};
  Pyrotechnics* item_ = nullptr;
};

TEST_F(FitiloldTest, NeverLitStaysIdleWithNothingCloned) {
  fitilold& f = makeItem(0, {0, 0.3f, 0}, {0, -0.1f, 0});
  game.steps(100);
  EXPECT_FALSE(f.fit);
  EXPECT_FALSE(f.fire);
  EXPECT_EQ(f.node().childCount(), 0u);
}

TEST_F(FitiloldTest, BurnsTowardsTheDepthThenCountsDownByPipka) {
  struct Case {
    int pipka;
    glm::vec3 start, speed;
    int framesToBurnOut;  // lit frames until the coordinate has passed the depth
  };
  // Depth 0.151; at 6 units/s a frame moves 0.1.
  const Case cases[] = {
      {0, {0, 0.401f, 0}, {0, -6, 0}, 3},
      {1, {0, -0.099f, 0}, {0, 6, 0}, 3},
      {2, {0.401f, 0, 0}, {-6, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pipka);
    fitilold& f = makeItem(c.pipka, c.start, c.speed, 0.505f, 0.26f);
    game.steps(1);
    item_->activ = true;
    game.steps(1);
    EXPECT_TRUE(f.fit);
    EXPECT_TRUE(f.fire->isPlaying());
    EXPECT_TRUE(f.Sound->isPlaying());
    EXPECT_NEAR(f.fire->node().localPosition().y, 0.265f, 1e-6f);
    EXPECT_NEAR(f.smoke->node().localPosition().y, 0.3f, 1e-6f);
    game.steps(c.framesToBurnOut - 1);
    // The crossing frame already counts down.
    EXPECT_NEAR(f.Wait, 0.505f - 1.0f / 60.0f, 1e-5f);
    // Sparks stop once less than 0.26 s remains (the 15th countdown frame); completion at 0
    // (the 31st).
    game.steps(13);
    EXPECT_FALSE(f.zal);
    game.steps(1);
    EXPECT_TRUE(f.zal);
    EXPECT_FLOAT_EQ(f.Sound->pitch, 1.5f);
    EXPECT_FALSE(f.fit_stop);
    game.steps(15);
    EXPECT_FALSE(f.fit_stop);
    game.steps(1);
    EXPECT_TRUE(f.fit_stop);
    EXPECT_FALSE(f.Sound->isPlaying());
    EXPECT_FLOAT_EQ(f.Sound->pitch, 1.0f);
    const glm::vec3 at = f.node().localPosition();
    game.steps(10);
    EXPECT_EQ(f.node().localPosition(), at);  // the node stays where it burnt out
    game.world.destroy(item_->node());
    game.steps(1);
  }
}

TEST_F(FitiloldTest, AlreadyPastTheDepthCountsDownAtOnceAndLongSparkDelayStopsAtOnce) {
  fitilold& f = makeItem(0, {0, 0.1f, 0}, {0, -6, 0}, 1.0f, 5.0f);
  item_->activ = true;
  game.steps(1);
  EXPECT_NEAR(f.node().localPosition().y, 0.1f, 1e-6f);
  EXPECT_NEAR(f.Wait, 1.0f - 1.0f / 60.0f, 1e-5f);
  EXPECT_TRUE(f.zal);
}

TEST_F(FitiloldTest, UnknownPipkaNeverEnds) {
  fitilold& f = makeItem(7, {0, 0.1f, 0}, {0, -6, 0}, 0.1f, 0.05f);
  item_->activ = true;
  game.steps(300);
  EXPECT_TRUE(f.fire->isPlaying());
  EXPECT_FALSE(f.zal);
  EXPECT_FALSE(f.fit_stop);
  EXPECT_FLOAT_EQ(f.Wait, 0.1f);
}

}  // namespace
}  // namespace fw::test
