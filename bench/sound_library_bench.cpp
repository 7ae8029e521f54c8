// Start-up cost of the sound library: every shipped recipe synthesised into its clip, as the app
// does while the loader scene shows.
#include <benchmark/benchmark.h>

#include "platform/audio/sound_library.h"

namespace {

void BM_SynthesiseShippedLibrary(benchmark::State& state) {
  size_t clips = 0;
  for (auto _ : state) {
    fw::SoundLibrary lib = fw::SoundLibrary::load(FW_SOUNDS_DIR);
    clips = lib.size();
    benchmark::DoNotOptimize(clips);
  }
  state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_SynthesiseShippedLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
