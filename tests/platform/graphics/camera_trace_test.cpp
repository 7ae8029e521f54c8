/*
 * Steps a world whose camera hangs under a moving parent and checks in which frames the trace
 * writes a record and what it holds. CameraTrace runs as a system of the world, and its events go
 * to the sink set on that world, which keeps the camera events until the checks at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/camera.h"
#include "platform/graphics/camera_trace.h"
#include "platform/graphics/screen.h"
#include "platform/scene/world.h"

namespace fw {
namespace {

class Records : public TraceSink {
 public:
  void record(const nlohmann::json& e) override {
    if (e["event"] == "camera") cameras.push_back(e);
  }
  std::vector<nlohmann::json> cameras;
};

TEST(CameraTrace, OneRecordPerFrameInWhichTheActiveCameraMoved) {
  World world;
  world.clock().setFixedFrameTime(0.5);
  world.setService(std::make_shared<Screen>(Screen{100, 200}));
  Records records;
  world.setTrace(&records);
  world.addSystem(CameraTrace{});
  Node& rig = world.createNode("Rig");
  Node& camNode = world.createNode("Cam", &rig);
  Camera& cam = camNode.add<Camera>();
  camNode.setLocalPosition({0, 0, -10});
  rig.setPosition({0, 2, 0});
  rig.setEulerAngles({30, 0, 0});

  world.step();  // first sight
  world.step();  // still
  rig.setEulerAngles({30, 90, 0});  // orbits: the camera moves through its parent
  rig.setEulerAngles({30, 45, 0});  // twice in one frame: one record
  world.step();
  world.step();
  cam.fieldOfView = 40.0f;  // only the lens changes
  world.step();
  // Another camera takes over (the loader's for the main scene's): recorded though it stood still.
  cam.setEnabled(false);
  Node& other = world.createNode("Other");
  other.add<Camera>();
  world.step();
  world.step();

  ASSERT_EQ(records.cameras.size(), 4u);
  std::vector<int64_t> frames;
  for (const auto& e : records.cameras) frames.push_back(e["frame"].get<int64_t>());
  // Seven steps give four records: first sight, the orbit, the new field of view and the other
  // camera. In frames 2, 4 and 7 nothing has changed since the step before.
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 3, 5, 6}));
  const nlohmann::json& orbited = records.cameras[1];
  // Read only now, but still the place recorded in frame 3, as the rig has not moved since.
  const glm::vec3 expected = camNode.position();
  EXPECT_NEAR(orbited["pos"][0].get<float>(), expected.x, 1e-4f);
  EXPECT_NEAR(orbited["pos"][1].get<float>(), expected.y, 1e-4f);
  EXPECT_NEAR(orbited["pos"][2].get<float>(), expected.z, 1e-4f);
  EXPECT_NEAR(orbited["euler"][0].get<float>(), 30.0f, 1e-3f);
  EXPECT_NEAR(orbited["euler"][1].get<float>(), 45.0f, 1e-3f);
  EXPECT_NEAR(orbited["euler"][2].get<float>(), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(orbited["fov"].get<float>(), 60.0f);
  // The third step at 0.5 seconds each.
  EXPECT_DOUBLE_EQ(orbited["t"].get<double>(), 1.5);
  EXPECT_FLOAT_EQ(records.cameras[2]["fov"].get<float>(), 40.0f);
}

}  // namespace
}  // namespace fw
