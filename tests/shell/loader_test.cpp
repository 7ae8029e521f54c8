#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/app_control.h"
#include "platform/core/scene_loading.h"
#include "platform/scene/world.h"
#include "shell/fps.h"
#include "shell/scene_loader.h"

namespace fw::test {
namespace {

class FakeApp : public AppControl {
 public:
  void quit() override {}
  void setTargetFrameRate(int fps) override { targetFps.push_back(fps); }
  std::vector<int> targetFps;
};

// Records each request with the running time it came at; the test says when a load is done.
class FakeSceneLoading : public SceneLoading {
 public:
  explicit FakeSceneLoading(const World& w) : world_(w) {}
  std::shared_ptr<const SceneLoadOperation> loadSceneAsync(int sceneIndex) override {
    scenes.push_back(sceneIndex);
    times.push_back(world_.clock().time());
    last = std::make_shared<SceneLoadOperation>();
    return last;
  }
  std::vector<int> scenes;
  std::vector<double> times;
  std::shared_ptr<SceneLoadOperation> last;

 private:
  const World& world_;
};

class LoaderScene : public testing::Test {
 protected:
  LoaderScene() {
    app = std::make_shared<FakeApp>();
    loading = std::make_shared<FakeSceneLoading>(world);
    world.setService<AppControl>(app);
    world.setService<SceneLoading>(loading);
    label = &world.createNode("Loading").add<UiText>();
    label->color = {0.9f, 0.8f, 0.1f, 0.3f};
    Node& n = world.createNode("Loader");
    loader = &n.add<SceneLoader>();
    loader->loadingText = label;
  }
  World world;
  std::shared_ptr<FakeApp> app;
  std::shared_ptr<FakeSceneLoading> loading;
  UiText* label = nullptr;
  SceneLoader* loader = nullptr;
};

TEST_F(LoaderScene, FixesTheFrameRateWhenCreated) { EXPECT_EQ(app->targetFps, std::vector<int>{60}); }

TEST_F(LoaderScene, TheLabelPulsesFromTransparentAtEvenSecondsToOpaqueAtOddOnes) {
  world.step(0.0);  // a first frame at t = 0 (the clock is not fixed yet)
  EXPECT_TRUE(loader->loadScene);
  EXPECT_EQ(label->text, "LOADING");
  EXPECT_FLOAT_EQ(label->color.a, 0.0f);
  world.clock().setFixedFrameTime(0.25);
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f,
                            0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
  for (float a : expected) {
    world.step();
    EXPECT_FLOAT_EQ(label->color.a, a) << "t = " << world.clock().time();
  }
  // Only the opacity changes.
  EXPECT_EQ(glm::vec3(label->color), glm::vec3(0.9f, 0.8f, 0.1f));
  EXPECT_FLOAT_EQ(SceneLoader::pulseOpacity(5.0), 1.0f);
  EXPECT_FLOAT_EQ(SceneLoader::pulseOpacity(6.0), 0.0f);
}

TEST_F(LoaderScene, AsksForTheMainSceneOneSecondAfterItsFirstFrameAndOnlyOnce) {
  world.clock().setFixedFrameTime(1.0 / 240.0);  // a fast device
  world.step();
  const double first = world.clock().time();
  while (loading->scenes.empty() && world.clock().time() < 3.0) world.step();
  ASSERT_EQ(loading->scenes, std::vector<int>{1});
  EXPECT_GE(loading->times[0] - first, 1.0 - 1e-9);
  EXPECT_LT(loading->times[0] - first, 1.0 + 2.0 / 240.0);
  for (int i = 0; i < 30; ++i) world.step();
  loading->last->done = true;
  for (int i = 0; i < 30; ++i) world.step();
  EXPECT_EQ(loading->scenes.size(), 1u);
}

TEST(FrameRateReadout, ShowsTheRateOfTheLastSecondTruncated) {
  World world;
  UiText& label = world.createNode("Readout").add<UiText>();
  FPS& fps = world.createNode("FPS").add<FPS>();
  fps.text = &label;
  world.step(0.0);
  EXPECT_EQ(label.text, "0 FPS");  // no time has passed yet
  // Each stretch runs for over a second, so the readout shows that stretch's rate alone.
  struct Stretch {
    double frameTime;
    int frames;
    const char* shown;
  } stretches[] = {
      {0.03, 99, "33 FPS"},   // 33.3 frames per second, truncated
      {0.1, 12, "10 FPS"},    // a drop shows within the second after it, however long the run before
      {0.02, 60, "50 FPS"},   // and so does the recovery
      {1.0 / 144.0, 200, "144 FPS"},
  };
  for (const Stretch& s : stretches) {
    world.clock().setFixedFrameTime(s.frameTime);
    for (int i = 0; i < s.frames; ++i) world.step();
    EXPECT_EQ(label.text, s.shown) << "frame time " << s.frameTime;
  }
  EXPECT_EQ(fps.avgFrameRate, 144);

  // Frames slower than the game's longest step (a slow phone, a software-drawn page) count as
  // long as they took, while the game still steps a tenth of a second at most.
  world.clock().setFixedFrameTime(0.0);
  for (int i = 0; i < 5; ++i) world.step(0.3);
  EXPECT_EQ(label.text, "3 FPS");
  EXPECT_FLOAT_EQ(world.clock().unscaledDt(), 0.1f);
}

}  // namespace
}  // namespace fw::test
