// Adaptive quality on the software-rendered context, driven from outside: a lit cake on the
// item screen while every frame is made slower for a few seconds, read back from the trace's
// quality records and the frame-rate readout. What is checked is what the controller did with
// the frame times it measured, so the test holds on a fast machine and on a slow one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/application.h"

namespace fw {
namespace {

// Running time of the load (the clock takes at most a tenth of a second from a frame, so the
// slow frames last longer than this on the wall).
constexpr double kLoadFrom = 2.5, kLoadTo = 5.0;
constexpr int kFull = 5;  // the readout's level at full quality

std::string readoutAt(const std::vector<nlohmann::json>& trace, const std::string& name) {
  for (const auto& e : trace)
    if (e.value("event", "") == "ui_layout" && e.value("name", "") == name)
      for (const auto& el : e["elements"])
        if (el.contains("text") && el["text"].get<std::string>().find("FPS") != std::string::npos)
          return el["text"];
  return "";
}

TEST(AdaptiveQualityRun, GivesWayUnderLoadAndComesBackWhenItEnds) {
#if defined(__SANITIZE_ADDRESS__)
  // The run reacts to real frame times; an instrumented build draws several times slower than
  // the frames this load is measured against, so it says nothing there.
  GTEST_SKIP() << "real frame times of an instrumented build";
#endif
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fw_adaptive_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const nlohmann::json script = nlohmann::json::array({
      {{"at", 1.4}, {"do", "tapNode"}, {"path", "Canvas/ConsentDialog/Panel/Done"}, {"optional", true}},
      {{"at", 1.7}, {"do", "call"}, {"path", "Menu"}, {"component", "Menu"}, {"method", "CreatePyro"}, {"arg", 24}},
      {{"at", 2.0}, {"do", "tapItem"}},
      {{"at", kLoadTo - 0.1}, {"do", "layout"}, {"name", "loaded"}},
      {{"at", 11.5}, {"do", "layout"}, {"name", "restored"}},
  });
  std::ofstream(dir / "script.json") << script.dump();
  Options o;
  o.headless = true;
  o.width = 270;
  o.height = 480;
  o.seed = 5;
  o.seconds = 12.0;
  o.noAds = true;
  o.measuredTime = true;
  o.adaptiveQuality = 15;
  o.testFrameCost = {150.0, kLoadFrom, kLoadTo};
  o.traceFile = (dir / "trace.jsonl").string();
  o.dataDir = (dir / "user").string();
  o.scriptFile = (dir / "script.json").string();
  ASSERT_EQ(runApplication(o), 0);
  std::vector<nlohmann::json> trace;
  std::ifstream in(dir / "trace.jsonl");
  for (std::string line; std::getline(in, line);) trace.push_back(nlohmann::json::parse(line));
  std::filesystem::remove_all(dir);

  std::vector<nlohmann::json> quality;
  for (const auto& e : trace)
    if (e.value("event", "") == "quality") quality.push_back(e);
  ASSERT_FALSE(quality.empty());
  const double target = quality.front()["targetMs"];

  int previous = kFull;
  bool loweredInLoad = false;
  int levelAtLoadEnd = -1;
  for (const auto& q : quality) {
    const double t = q["t"];
    const int level = q["level"];
    SCOPED_TRACE("quality at " + std::to_string(t) + " s: " + q.dump());
    EXPECT_GE(level, 0) << "never below the floor";
    EXPECT_LE(level, kFull);
    // Particles give way first, then resolution, then bloom (which fades, as the particle
    // budget glides).
    if (level >= 3) {
      EXPECT_EQ(q["renderScale"], 1.0);
    }
    if (level >= 2) {
      EXPECT_EQ(q["bloom"], 1.0);
    }
    if (q["renderScale"] < 1.0) {
      EXPECT_LT(q["particleBudget"].get<double>(), 0.7);
    }
    if (q["bloom"] < 1.0) {
      EXPECT_LT(q["renderScale"].get<double>(), 0.7);
    }
    if (q["changed"]) {
      EXPECT_EQ(std::abs(level - previous), 1) << "one level at a time";
      if (t >= kLoadFrom && t < kLoadTo) {
        if (level < previous) loweredInLoad = true;
        if (loweredInLoad) {
          EXPECT_LT(level, previous) << "no raise while the load lasts";
        }
      }
      if (t >= kLoadTo + 0.5) {
        EXPECT_GT(level, previous) << "only raises once the load has ended";
      }
      previous = level;
    }
    if (t < kLoadTo) levelAtLoadEnd = level;
  }
  EXPECT_TRUE(loweredInLoad);
  EXPECT_EQ(levelAtLoadEnd, 0) << "the load takes quality down to the floor";

  // Once the load has gone, frames are back within the target and quality is full again.
  const nlohmann::json& last = quality.back();
  EXPECT_EQ(last["level"], kFull) << last.dump();
  EXPECT_LE(last["meanMs"].get<double>(), target);
  EXPECT_EQ(last["particleBudget"], 1.0);
  EXPECT_EQ(last["renderScale"], 1.0);
  EXPECT_EQ(last["bloom"], 1.0);

  // The frame-rate readout says the level.
  EXPECT_NE(readoutAt(trace, "loaded").find("Q0"), std::string::npos) << readoutAt(trace, "loaded");
  EXPECT_NE(readoutAt(trace, "restored").find("Q5"), std::string::npos) << readoutAt(trace, "restored");
}

}  // namespace
}  // namespace fw
