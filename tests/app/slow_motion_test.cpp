// Slow motion and pause, driven from outside as a user would: scripted taps on the speed button
// of the item screen, read back from the trace and the screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "headless_options.h"
#include "platform/render/image.h"
#include "temp_folder.h"

namespace fw {
namespace {

class SlowMotionTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fw::test::tempPath(std::string("slow_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Opens the first catalog item from the menu, then plays `rest`; stops after `seconds` of
  // real time. Returns the trace.
  std::vector<nlohmann::json> run(const std::string& name, nlohmann::json rest, double seconds, bool out = false) {
    nlohmann::json script = nlohmann::json::array({
        {{"at", 1.4}, {"do", "tapNode"}, {"path", "Canvas/ConsentDialog/Panel/Done"}, {"optional", true}},
        {{"at", 1.7}, {"do", "tapNode"}, {"path", "Canvas/MenuPanel/MainMenu/Single"}},
        {{"at", 2.5}, {"do", "tapNode"}, {"path", "Canvas/MenuPanel/Catalog/Pages/Content/Page0/CatalogButton"}},
    });
    for (auto& a : rest) script.push_back(a);
    const std::filesystem::path run = dir / name;
    std::filesystem::create_directories(run);
    std::ofstream(run / "script.json") << script.dump();
    Options o = test::headlessOptions(run, 270, 480, 11);
    o.seconds = seconds;
    o.slowMotion = true;
    o.noAds = true;
    o.traceFile = (run / "trace.jsonl").string();
    o.scriptFile = (run / "script.json").string();
    if (out) {
      o.outDir = (run / "out").string();
      o.captureFps = 1;
    }
    EXPECT_EQ(runApplication(o), 0);
    std::vector<nlohmann::json> entries;
    std::ifstream in(run / "trace.jsonl");
    for (std::string line; std::getline(in, line);) entries.push_back(nlohmann::json::parse(line));
    return entries;
  }
  static nlohmann::json tapSpeed(double at) {
    return {{"at", at}, {"do", "tapNode"}, {"path", "Canvas/GamePanel/TimeScale"}};
  }
  static nlohmann::json tapItem(double at) { return {{"at", at}, {"do", "tapItem"}}; }

  // What the item did from the tap that lit it on, up to `gameSeconds` of game time later: each
  // sound, clone, emitter, event, delayed call and removal, with the frame it happened in.
  struct Happening {
    std::string what;
    int64_t frame;
  };
  static std::vector<Happening> effect(const std::vector<nlohmann::json>& entries, double gameSeconds) {
    std::vector<Happening> out;
    double from = -1.0;
    for (const auto& e : entries) {
      const std::string kind = e["event"];
      const std::string path = e.contains("path") ? e["path"].get<std::string>() : "";
      if (from < 0.0) {
        if (kind == "sound" && path.ends_with("/Fitil")) from = e["t"].get<double>();  // the fuse's hiss
        if (from < 0.0) continue;
      }
      if (path.starts_with("Canvas/")) continue;  // the interface's own clicks
      if (e["t"].get<double>() > from + gameSeconds) break;
      if (kind == "sound" || kind == "clone" || kind == "emitter_play" || kind == "emitter_stop" ||
          kind == "event" || kind == "call" || kind == "destroy") {
        std::string what = kind;
        for (const char* key : {"name", "clip", "path", "method"})
          if (e.contains(key)) what += std::string(" ") + key + "=" + e[key].get<std::string>();
        out.push_back({what, e["frame"].get<int64_t>()});
      }
    }
    return out;
  }
  std::filesystem::path dir;
};

// At a quarter of the speed the item does the same things in the same order, in four times the
// frames; a second run at that speed repeats the first exactly. (The first catalog item, a
// rocket: fuse, launch, burst and its clean-up.)
TEST_F(SlowMotionTest, QuarterSpeedRepeatsTheEffectInFourTimesTheFrames) {
  const auto normal = effect(run("normal", {tapItem(3.2)}, 3.2 + 11.0), 10.0);
  const auto quarterTrace = run("quarter", {tapSpeed(3.0), tapItem(3.2)}, 3.2 + 44.0);
  const auto quarter = effect(quarterTrace, 10.0);
  ASSERT_GE(normal.size(), 10u);
  ASSERT_EQ(quarter.size(), normal.size());
  for (size_t i = 0; i < normal.size(); ++i) {
    SCOPED_TRACE(normal[i].what);
    EXPECT_EQ(quarter[i].what, normal[i].what);
    const int64_t normalFrames = normal[i].frame - normal[0].frame;
    const int64_t quarterFrames = quarter[i].frame - quarter[0].frame;
    // Motion integrated in smaller steps lands a few frames apart over a long flight.
    EXPECT_NEAR(double(quarterFrames), 4.0 * double(normalFrames), 4.0 + 0.01 * 4.0 * double(normalFrames));
  }
  const auto again = run("quarter_again", {tapSpeed(3.0), tapItem(3.2)}, 3.2 + 44.0);
  EXPECT_EQ(again, quarterTrace);
}

// Paused, nothing of the item moves or happens, while the camera still orbits under the
// user's finger; the speed button says so, and going on resumes the effect.
TEST_F(SlowMotionTest, PauseStopsTheEffectButNotTheCamera) {
  const double pauseAt = 5.0;
  const auto entries =
      run("pause",
          {tapItem(3.2), tapSpeed(pauseAt - 0.2), tapSpeed(pauseAt), {{"at", 6.5}, {"do", "screenshot"}, {"name", "a"}},
           {{"at", 7.0}, {"do", "drag"}, {"from", {70, 300}}, {"to", {200, 290}}, {"seconds", 0.5}},
           {{"at", 10.2}, {"do", "screenshot"}, {"name", "b"}}, {{"at", 10.9}, {"do", "screenshot"}, {"name", "c"}},
           tapSpeed(11.2)},
          13.0, true);
  double pausedAtGameTime = -1.0;
  int64_t pausedFrame = -1, resumedFrame = -1;
  for (const auto& e : entries)
    if (e["event"] == "time_scale") {
      if (e["scale"] == 0.0) {
        pausedAtGameTime = e["t"];
        pausedFrame = e["frame"];
      } else if (pausedFrame >= 0) {
        resumedFrame = e["frame"];
      }
    }
  ASSERT_GE(pausedFrame, 0) << "the speed button was not tapped to pause";
  ASSERT_GT(resumedFrame, pausedFrame);
  size_t cameraMoves = 0, happenings = 0, afterResume = 0;
  for (const auto& e : entries) {
    const int64_t frame = e["frame"];
    const std::string kind = e["event"];
    if (frame > pausedFrame && frame < resumedFrame) {
      EXPECT_DOUBLE_EQ(e["t"].get<double>(), pausedAtGameTime) << kind;
      if (kind == "camera") ++cameraMoves;
      if (kind == "sound" || kind == "clone" || kind == "emitter_play" || kind == "call" || kind == "sequence")
        ++happenings;
    }
    if (frame > resumedFrame && kind != "camera") ++afterResume;
  }
  EXPECT_GE(cameraMoves, 10u) << "the camera did not orbit while paused";
  EXPECT_EQ(happenings, 0u);
  EXPECT_GT(afterResume, 0u) << "nothing happened after going on";
  // The scene stands still once the camera has come to rest: two pictures apart in time are
  // the same.
  const std::filesystem::path out = dir / "pause" / "out";
  const Image a = readImage((out / "a.png").string());
  const Image b = readImage((out / "b.png").string());
  const Image c = readImage((out / "c.png").string());
  ASSERT_EQ(b.width, 270);
  EXPECT_NE(a.rgba, b.rgba) << "the drag did not move the camera";
  EXPECT_EQ(b.rgba, c.rgba);
}

}  // namespace
}  // namespace fw
