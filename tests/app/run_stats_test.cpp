#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/run_stats.h"
#include "temp_folder.h"

namespace fw {
namespace {

// Frames 1..100 in shuffled order: the figures must come from the sorted values.
RunStats hundredFrames() {
  RunStats stats;
  for (int k = 0; k < 100; ++k) {
    const int i = (k * 37) % 100 + 1;
    RunStats::Frame f;
    f.simMs = i;
    f.buildMs = 0.5 * i;
    f.renderMs = 2.0 * i;
    f.cpuMs = 3.0 * i;
    f.frameMs = 4.0 * i;
    f.mainCpuMs = 5.0 * i;
    f.particles = 1000 * i;
    f.particleDrawCalls = i % 10;
    f.drawCalls = 20 + i;
    stats.add(f);
  }
  return stats;
}

TEST(RunStats, FiguresAreOrderStatisticsOfEveryFrame) {
  const nlohmann::json j = hundredFrames().toJson(123.5);
  EXPECT_EQ(j["frames"], 100);
  struct Case {
    const char* key;
    double median, p95, max;
  };
  for (const Case& c : {Case{"sim_ms", 50, 95, 100}, Case{"build_ms", 25, 47.5, 50}, Case{"render_ms", 100, 190, 200},
                       Case{"cpu_ms", 150, 285, 300}, Case{"frame_ms", 200, 380, 400},
                       Case{"main_cpu_ms", 250, 475, 500}}) {
    SCOPED_TRACE(c.key);
    EXPECT_DOUBLE_EQ(j[c.key]["median"].get<double>(), c.median);
    EXPECT_DOUBLE_EQ(j[c.key]["p95"].get<double>(), c.p95);
    EXPECT_DOUBLE_EQ(j[c.key]["max"].get<double>(), c.max);
    EXPECT_EQ(j[c.key].size(), 3u);
  }
  EXPECT_EQ(j["particles_peak"], 100000);
  EXPECT_EQ(j["particles_median"], 50000);
  EXPECT_DOUBLE_EQ(j["draw_calls"]["particles"]["median"].get<double>(), 4);
  EXPECT_DOUBLE_EQ(j["draw_calls"]["particles"]["max"].get<double>(), 9);
  EXPECT_DOUBLE_EQ(j["draw_calls"]["all"]["median"].get<double>(), 70);
  EXPECT_DOUBLE_EQ(j["draw_calls"]["all"]["max"].get<double>(), 120);
  EXPECT_DOUBLE_EQ(j["rss_peak_mb"].get<double>(), 123.5);
  EXPECT_TRUE(j["first_frame_ms"].is_null()) << "no first frame was recorded";
  EXPECT_EQ(j.size(), 12u) << j.dump();

  RunStats started = hundredFrames();
  started.setFirstFrameMs(250.5);
  EXPECT_DOUBLE_EQ(started.toJson(1.0)["first_frame_ms"].get<double>(), 250.5);
}

// The age comes from the kernel's start record: this test process has run for at least its
// own static set-up and far less than a day, and the age never runs backwards.
TEST(RunStats, ProcessAgeIsTakenFromTheProcessStart) {
  const double first = RunStats::processAgeMs();
  ASSERT_GE(first, 0.0);
  EXPECT_LT(first, 24.0 * 3600.0 * 1000.0);
  EXPECT_GE(RunStats::processAgeMs(), first);
}

// The CPU clocks count work: the process's every thread's, a thread's only its own.
TEST(RunStats, CpuClocksCountWork) {
  auto spin = [] {
    volatile uint64_t sum = 0;
    for (uint64_t i = 0; i < 50'000'000; ++i) sum = sum + i;
  };
  const double process = RunStats::processCpuMs(), thread = RunStats::threadCpuMs();
  spin();
  EXPECT_GT(RunStats::processCpuMs(), process);
  EXPECT_GT(RunStats::threadCpuMs(), thread);
  // Work on another thread while this one waits is the process's, not this thread's.
  const double processBefore = RunStats::processCpuMs(), threadBefore = RunStats::threadCpuMs();
  std::thread(spin).join();
  EXPECT_LT(RunStats::threadCpuMs() - threadBefore, (RunStats::processCpuMs() - processBefore) / 2.0);
}

TEST(RunStats, WritesTheFileOrSaysWhyNot) {
  const auto path = fw::test::tempPath("run_stats.json");
  std::string error;
  ASSERT_TRUE(hundredFrames().write(path.string(), error)) << error;
  std::ifstream in(path);
  const nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j["frames"], 100);
  EXPECT_GT(j["rss_peak_mb"].get<double>(), 1.0);
  std::filesystem::remove(path);

  EXPECT_FALSE(hundredFrames().write("/nonexistent-dir/stats.json", error));
  EXPECT_NE(error.find("cannot write /nonexistent-dir/stats.json"), std::string::npos) << error;

  const nlohmann::json none = RunStats().toJson(1.0);
  EXPECT_EQ(none["frames"], 0);
  EXPECT_EQ(none["sim_ms"]["max"], 0.0);
}

}  // namespace
}  // namespace fw
