// The particle path as the app runs it: the shipped scene data with the real components, the
// main scene in show mode with nine items placed through the show controller, and per timed
// frame the world's step (components, scheduler, particles with their sub-emitters, silent
// audio) plus the draw-list build (scene drawing with every particle batch written). No GL.
//
// Two line-ups: nine CakeFinale, and the nine heaviest different items of the show strip
// (CreateMrt always among them; the rest found by running each strip item alone). Each is
// first run once to find the frame with the most particles; every repetition then runs a fresh
// world to 30 frames before that peak (stepped and drawn) and times the 60 frames around it.
//
// Counters: particles and batches at the window's start, sim_ms and build_ms per frame, and
// ns_per_particle (step + build per live particle), all in this thread's CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/show_field.h"

namespace fw {
namespace {

using namespace bench;

// CreateMrt and the eight other strip items with the most particles at their peak, alone.
const std::vector<int>& heaviestNine() {
  static const std::vector<int> nine = [] {
    std::vector<std::pair<int64_t, int>> peaks;
    const std::vector<int> mrt = stripIndices("CreateMrt");
    size_t count = 0;
    {
      ShowField f({});
      count = f.show().Pyrotechnics.size();
    }
    for (size_t i = 0; i < count; ++i)
      if (std::find(mrt.begin(), mrt.end(), int(i)) == mrt.end()) peaks.push_back({findPeak({int(i)}).particles, int(i)});
    std::sort(peaks.begin(), peaks.end(), std::greater<>());
    std::vector<int> out(mrt.begin(), mrt.begin() + std::min<size_t>(1, mrt.size()));
    for (const auto& [n, i] : peaks)
      if (out.size() < 9) out.push_back(i);
    return out;
  }();
  return nine;
}

void runAtPeak(benchmark::State& state, const std::vector<int>& strip) {
  static std::map<std::vector<int>, Peak> peaks;
  if (!peaks.count(strip)) peaks[strip] = findPeak(strip);
  const Peak peak = peaks[strip];
  if (peak.particles == 0) {
    state.SkipWithError("the show did not start");
    return;
  }
  // Every repetition runs a fresh world to the same frames (untimed: before the loop), drawn
  // every frame as the app does, so the draw list's storage has grown with the show.
  ShowField field(strip);
  while (field.frame() + kWindow / 2 < peak.frame) {
    field.step();
    field.build();
  }
  const int64_t particles = field.particles();
  const size_t batches = field.batches();
  double simSeconds = 0.0, buildSeconds = 0.0;
  int64_t frames = 0, particleFrames = 0;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    field.step();
    const double t1 = threadSeconds();
    field.build();
    const double t2 = threadSeconds();
    simSeconds += t1 - t0;
    buildSeconds += t2 - t1;
    particleFrames += field.particles();
    ++frames;
  }
  state.counters["particles"] = double(particles);
  state.counters["batches"] = double(batches);
  state.counters["sim_ms"] = 1e3 * simSeconds / double(frames);
  state.counters["build_ms"] = 1e3 * buildSeconds / double(frames);
  state.counters["ns_per_particle"] = 1e9 * (simSeconds + buildSeconds) / double(std::max<int64_t>(1, particleFrames));
  char label[48];
  std::snprintf(label, sizeof label, "peak at %.2f s", double(peak.frame) * kDt);
  state.SetLabel(label);
}

void BM_NineCakeFinaleAtPeak(benchmark::State& state) {
  const std::vector<int> cake = stripIndices("CakeFinale");
  if (cake.empty()) {
    state.SkipWithError("no CakeFinale on the show strip");
    return;
  }
  runAtPeak(state, std::vector<int>(9, cake[0]));
}
BENCHMARK(BM_NineCakeFinaleAtPeak)->Iterations(kWindow)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_NineHeaviestItemsAtPeak(benchmark::State& state) {
  const std::vector<int>& nine = heaviestNine();
  runAtPeak(state, nine);
  static const bool named = [&] {
    ShowField f({});
    std::string names;
    for (int i : nine) names += (names.empty() ? "" : " ") + f.show().Pyrotechnics[size_t(i)]->node().name();
    std::fprintf(stderr, "app_path_bench: the nine heaviest: %s\n", names.c_str());
    return true;
  }();
  (void)named;
}
BENCHMARK(BM_NineHeaviestItemsAtPeak)->Iterations(kWindow)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fw

BENCHMARK_MAIN();
