// One whole frame at 720x1280 (a phone held upright) in the headless renderer on whatever GL
// the machine has (Mesa's software rasteriser on a machine without a GPU): nine CakeFinale in
// show mode at their particle peak, the world's step, the draw-list build and the drawing with
// the renderer waiting for each pass, so that the counters say where the frame goes: sky,
// ground, meshes (with decals), particles, post (bloom and tone mapping), ui, in ms per frame;
// each also as `<pass>_cpu_ms`, the processor time of all threads during the pass (the
// rasteriser's workers included), which a loaded machine blurs less. Also draw calls (all and particles) and particles drawn.
// The same frame at a quarter of the pixels (360x640) tells what a pass pays per pixel from what
// it pays per draw. With FW_BENCH_FRAME_DIR set, the last frame of each size is written there
// as frame_WxH.png, to hold one build's picture against another's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "app/process_heap.h"
#include "bench/show_field.h"
#include "platform/render/graphics_context.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"

namespace fw {
namespace {

using namespace bench;

void BM_SoftwareFrameNineCakesAtPeak(benchmark::State& state) {
  const std::vector<int> cake = stripIndices("CakeFinale");
  if (cake.empty()) {
    state.SkipWithError("no CakeFinale on the show strip");
    return;
  }
  const std::vector<int> strip(9, cake[0]);
  static const Peak peak = findPeak(strip);
  const int width = int(state.range(0)), height = int(state.range(1));
  ContextOptions co;
  co.kind = ContextKind::Headless;
  co.width = width;
  co.height = height;
  std::unique_ptr<GraphicsContext> context = createGraphicsContext(co);
  if (!context) {
    state.SkipWithError("no headless GL context");
    return;
  }
  RendererOptions ro;
  ro.dataDir = Content::defaultDataDir().string();
  ro.timePasses = true;
  std::unique_ptr<Renderer> renderer = createRenderer(*context, ro);
  if (!renderer || peak.particles == 0) {
    state.SkipWithError("no renderer, or the show did not start");
    return;
  }
  ShowField field(strip);
  while (field.frame() + kWindow / 2 < peak.frame) field.step();
  field.build();
  renderer->render(field.list(), width, height);  // textures and programs made before timing

  std::map<std::string, double> passMs, passCpuMs;
  double frameMs = 0.0;
  int64_t frames = 0, drawCalls = 0, particleDrawCalls = 0, particles = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    field.step();
    field.build();
    renderer->render(field.list(), width, height);
    context->present();
    frameMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const FrameStats st = renderer->stats();
    for (int i = 0; i < st.passCount; ++i) {
      passMs[st.passes[i].name] += st.passes[i].milliseconds;
      passCpuMs[st.passes[i].name] += st.passes[i].cpuMilliseconds;
    }
    drawCalls += st.drawCalls;
    particleDrawCalls += st.particleDrawCalls;
    particles += st.particles;
    ++frames;
  }
  if (const char* dir = std::getenv("FW_BENCH_FRAME_DIR"))
    writePng(std::string(dir) + "/frame_" + std::to_string(width) + "x" + std::to_string(height) + ".png",
             renderer->capture());
  const double n = double(std::max<int64_t>(1, frames));
  for (const auto& [name, ms] : passMs) state.counters[name + "_ms"] = ms / n;
  for (const auto& [name, ms] : passCpuMs) state.counters[name + "_cpu_ms"] = ms / n;
  state.counters["frame_ms"] = frameMs / n;
  state.counters["draw_calls"] = double(drawCalls) / n;
  state.counters["particle_draw_calls"] = double(particleDrawCalls) / n;
  state.counters["particles"] = double(particles) / n;
  state.SetLabel(renderer->description());
}
BENCHMARK(BM_SoftwareFrameNineCakesAtPeak)
    ->Args({720, 1280})
    ->Args({360, 640})
    ->Iterations(kWindow / 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace fw

// With the app's heap, so that the driver's memory costs what it costs in the app.
int main(int argc, char** argv) {
  fw::setUpProcessHeap();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
