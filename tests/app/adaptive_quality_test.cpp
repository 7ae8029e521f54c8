// Adaptive quality on the software-rendered context, driven from outside: a lit cake on the
// item screen while every frame counts as slower for a few seconds, read back from the trace's
// quality records and the frame-rate readout. The load is added to the run's fixed frame time,
// so the run repeats exactly however fast or busy the machine is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "headless_options.h"
#include "temp_folder.h"

namespace fw {
namespace {

// Running time of the load.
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
  const std::filesystem::path dir = fw::test::tempPath("adaptive");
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
  Options o = test::headlessOptions(dir, 270, 480, 5);
  o.seconds = 12.0;
  o.noAds = true;
  o.fixedDt = 1.0 / 60.0;
  o.adaptiveQuality = 15;
  o.testFrameCost = {150.0, kLoadFrom, kLoadTo};
  o.traceFile = (dir / "trace.jsonl").string();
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
    // Particles give way first, then resolution, then bloom (all three glide; a record of a
    // change shows the knobs as the change found them).
    if (level >= 3 && !q["changed"]) {
      EXPECT_EQ(q["renderScale"], 1.0);
    }
    if (level >= 2 && !q["changed"]) {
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

// The menu's quality setting, over three starts sharing one user folder: off by default (no
// controller at work, the readout without a level); a tap switches adaptive quality on at once
// and the next start begins with it; a tap there switches it off again, for good.
TEST(AdaptiveQualityRun, TheMenuSettingSwitchesItAndIsKeptForTheNextStart) {
  const std::filesystem::path dir = fw::test::tempPath("quality_setting");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  constexpr double kTapAt = 1.9, kFrame = 1.0 / 30.0;
  struct Start {
    std::vector<nlohmann::json> quality;  // the controller's records
    std::string labelBefore, labelAfter, readoutBefore, readoutAfter;
    double firstRecordAt = -1.0, lastRecordAt = -1.0;
  };
  auto start = [&](bool tap) {
    nlohmann::json script = nlohmann::json::array({
        {{"at", 1.7}, {"do", "layout"}, {"name", "before"}},
        {{"at", 2.3}, {"do", "layout"}, {"name", "after"}},
    });
    if (tap) script.push_back({{"at", kTapAt}, {"do", "tapNode"}, {"path", "Canvas/MenuPanel/MainMenu/Quality"}});
    std::ofstream(dir / "script.json") << script.dump();
    Options o = test::headlessOptions(dir, 270, 480, 5);
    o.fixedDt = kFrame;
    o.seconds = 2.4;
    o.noAds = true;
    o.traceFile = (dir / "trace.jsonl").string();
    o.scriptFile = (dir / "script.json").string();
    EXPECT_EQ(runApplication(o), 0);
    Start r;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json e = nlohmann::json::parse(line);
      const std::string event = e.value("event", "");
      if (event == "quality") {
        if (r.quality.empty()) r.firstRecordAt = e["t"];
        r.lastRecordAt = e["t"];
        r.quality.push_back(e);
      }
      if (event != "ui_layout") continue;
      const bool before = e["name"] == "before";
      for (const auto& el : e["elements"]) {
        const std::string text = el.value("text", "");
        if (text.find("FPS") != std::string::npos) (before ? r.readoutBefore : r.readoutAfter) = text;
        if (text.rfind("QUALITY: ", 0) == 0) (before ? r.labelBefore : r.labelAfter) = text;
      }
    }
    return r;
  };

  const Start first = start(true);
  EXPECT_EQ(first.labelBefore, "QUALITY: FULL") << "off by default";
  EXPECT_EQ(first.readoutBefore.find(" Q"), std::string::npos) << first.readoutBefore;
  EXPECT_EQ(first.labelAfter, "QUALITY: AUTO");
  EXPECT_NE(first.readoutAfter.find(" Q"), std::string::npos) << first.readoutAfter;
  ASSERT_FALSE(first.quality.empty());
  EXPECT_GE(first.firstRecordAt, kTapAt - 1e-6) << "the controller works only once switched on";

  const Start second = start(true);
  EXPECT_EQ(second.labelBefore, "QUALITY: AUTO") << "kept from the last start";
  EXPECT_NE(second.readoutBefore.find(" Q"), std::string::npos) << second.readoutBefore;
  ASSERT_FALSE(second.quality.empty());
  EXPECT_LT(second.firstRecordAt, 0.5);
  // A tap acts on its release, a frame after it starts.
  EXPECT_LE(second.lastRecordAt, kTapAt + 1.5 * kFrame) << "switched off by the tap";
  EXPECT_EQ(second.labelAfter, "QUALITY: FULL");
  EXPECT_EQ(second.readoutAfter.find(" Q"), std::string::npos) << second.readoutAfter;

  const Start third = start(false);
  EXPECT_EQ(third.labelBefore, "QUALITY: FULL");
  EXPECT_TRUE(third.quality.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fw
