// What keeping a clip costs the frame loop at 540x960 (drawing the frame itself not counted):
// the GPU-scaled read-back into pixel buffers (queued one frame, collected the next) against a
// full read-back scaled on the CPU,
// and handing a picture and a frame's sound to the keeper. The conversion to YUV runs on the
// keeper's worker; BM_ClipKeeperConvert measures it per picture.
#include <benchmark/benchmark.h>

#include "app/clip_keeper.h"
#include "platform/render/graphics_context.h"
#include "platform/render/renderer.h"

namespace fw {
namespace {

struct Headless {
  std::unique_ptr<GraphicsContext> context;
  std::unique_ptr<Renderer> renderer;
  DrawList list;
  bool start() {
    ContextOptions co;
    co.kind = ContextKind::Headless;
    co.width = 540;
    co.height = 960;
    context = createGraphicsContext(co);
    if (context) renderer = createRenderer(*context);
    return renderer != nullptr;
  }
  void frame() {
    renderer->render(list, 540, 960);
    context->present();
  }
};

void BM_ClipScaledReadback(benchmark::State& state) {
  Headless h;
  if (!h.start()) {
    state.SkipWithError("no headless context");
    return;
  }
  h.frame();
  for (auto _ : state) {
    h.renderer->queueScaledCapture(360, 640);
    state.PauseTiming();
    h.frame();
    state.ResumeTiming();
    benchmark::DoNotOptimize(h.renderer->collectScaledCapture(false));
  }
  while (h.renderer->collectScaledCapture(true)) {
  }
}
BENCHMARK(BM_ClipScaledReadback)->Unit(benchmark::kMillisecond);

void BM_ClipFullReadbackScaledOnCpu(benchmark::State& state) {
  Headless h;
  if (!h.start()) {
    state.SkipWithError("no headless context");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    h.frame();
    state.ResumeTiming();
    benchmark::DoNotOptimize(resizeImage(h.renderer->capture(), 360, 640));
  }
}
BENCHMARK(BM_ClipFullReadbackScaledOnCpu)->Unit(benchmark::kMillisecond);

void BM_ClipKeeperHandover(benchmark::State& state) {
  ClipKeeper keeper;
  const std::vector<float> sound(800 * 2, 0.1f);
  double t = 0;
  for (auto _ : state) {
    keeper.addFrame(t, keeper.audioFrames(), Image(360, 640));
    keeper.addAudio(sound);
    t += 1.0 / 30.0;
  }
  keeper.snapshot();
}
// A clip's worth: the worker falls behind a loop that does nothing else, and the queue would grow.
BENCHMARK(BM_ClipKeeperHandover)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_ClipKeeperConvert(benchmark::State& state) {
  ClipKeeper keeper;
  double t = 0;
  for (auto _ : state) {
    keeper.addFrame(t, 0, Image(360, 640));
    keeper.snapshot();  // waits for the worker to convert it
    t += 1.0 / 30.0;
  }
}
BENCHMARK(BM_ClipKeeperConvert)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fw

BENCHMARK_MAIN();
