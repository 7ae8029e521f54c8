#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "headless_options.h"
#include "temp_folder.h"

namespace fw {
namespace {

// The app run headless from a script, checked from its trace's camera records.
class CameraWalk : public testing::Test {
 protected:
  void SetUp() override {
    dir = fw::test::tempPath("camera_walk");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::vector<nlohmann::json> run(const nlohmann::json& script, double fps, double seconds, int width, int height) {
    std::ofstream(dir / "script.json") << script.dump();
    Options o = test::headlessOptions(dir, width, height, 3);
    o.noAds = true;
    o.fixedDt = 1.0 / fps;
    o.seconds = seconds;
    o.scriptFile = (dir / "script.json").string();
    o.traceFile = (dir / "trace.jsonl").string();
    EXPECT_EQ(runApplication(o), 0);
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::filesystem::path dir;
};

// Yaw turned between two running times, summed over the camera records (unwrapped).
float yawTurned(const std::vector<nlohmann::json>& trace, double from, double to) {
  float turned = 0.0f;
  bool have = false;
  float last = 0.0f;
  for (const auto& e : trace) {
    if (e["event"] != "camera" || e["t"].get<double>() > to) continue;
    const float yaw = e["euler"][1].get<float>();
    if (have && e["t"].get<double>() > from) turned += std::remainder(yaw - last, 360.0f);
    last = yaw;
    have = true;
  }
  return turned;
}

TEST_F(CameraWalk, AFullWidthDragTurnsTheSameAtEveryFrameRate) {
  const int w = 180, h = 320;
  // A firecracker placed from the catalog; then one finger across the whole screen in half a second.
  const nlohmann::json script = nlohmann::json::parse(R"([
    {"at": 1.2, "do": "call", "path": "Menu", "component": "Menu", "method": "CreatePyro", "arg": 12},
    {"at": 1.3, "do": "drag", "from": [0, 200], "to": [180, 200], "seconds": 0.5}])");
  struct Turn {
    double fps;
    float dragged, total;
  };
  std::vector<Turn> turns;
  for (double fps : {30.0, 60.0, 144.0}) {
    const auto trace = run(script, fps, 3.3, w, h);
    turns.push_back({fps, yawTurned(trace, 1.3, 1.8 - 1e-6), yawTurned(trace, 1.3, 3.3)});
    int perFrame = 0;
    int64_t lastFrame = -1;
    for (const auto& e : trace)
      if (e["event"] == "camera") {
        EXPECT_GT(e["frame"].get<int64_t>(), lastFrame);  // at most one record a frame
        lastFrame = e["frame"].get<int64_t>();
        ++perFrame;
        for (const auto& v : e["pos"]) EXPECT_TRUE(std::isfinite(v.get<float>()));
      }
    EXPECT_GT(perFrame, 0);
  }
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.fps);
    std::cout << "full-width drag at " << t.fps << " fps: " << t.dragged << " degrees before the finger lifts, "
              << t.total << " with the coast\n";
    // Half a turn for the width, and the coast of a finger let go at 360 degrees a second with
    // the scene's inertia of 3.5 a second: 360 / 3.5 more in all, 1.5 s of it by the end.
    EXPECT_NEAR(t.total, 180.0f + 360.0f / 3.5f * (1.0f - std::exp(-3.5f * 1.5f)), 1.0f);
    EXPECT_NEAR(t.total, turns[1].total, 0.1f);
    EXPECT_LE(t.dragged, 180.0f + 1e-3f);
    EXPECT_GT(t.dragged, 180.0f * (1.0f - 1.5f / float(t.fps * 0.5)));
  }
}

}  // namespace
}  // namespace fw
