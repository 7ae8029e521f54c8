// Frame cost of the built-in night show at 1280x720 in the headless renderer (EGL on Mesa's
// software rasteriser), split into the simulation (the world's step: components, scheduler,
// particles, audio) and the rendering (building the draw list, drawing, waiting for the frame).
// Also the start-up time to the first rendered frame. Counters: draw calls, particles.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/content.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/graphics/screen.h"
#include "platform/render/graphics_context.h"
#include "platform/render/renderer.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"

namespace fw {
namespace {

constexpr int kDemoScene = 2;

struct Show {
  World world{1};
  std::unique_ptr<Content> content;
  std::unique_ptr<GraphicsContext> context;
  std::unique_ptr<Renderer> renderer;
  SceneDrawing drawing;
  DrawList list;

  bool start(int w, int h) {
    world.clock().setFixedFrameTime(1.0 / 60.0);
    world.setService(std::make_shared<Screen>(Screen{w, h}));
    world.addSystem(stepParticles);
    world.addSystem(stepAudio);
    drawing.addContributor(drawParticles);
    content = std::make_unique<Content>(world, Content::defaultDataDir());
    if (!content->load() || !content->scenes().loadScene(kDemoScene)) return false;
    ContextOptions co;
    co.kind = ContextKind::Headless;
    co.width = w;
    co.height = h;
    context = createGraphicsContext(co);
    if (!context) return false;
    renderer = createRenderer(*context);
    return renderer != nullptr;
  }
  void render() {
    drawing.build(world, list);
    renderer->render(list, context->width(), context->height());
    context->present();
  }
};

void BM_DemoStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Show show;
    if (!show.start(1280, 720)) {
      state.SkipWithError("cannot start the show headless");
      return;
    }
    show.world.step();
    show.render();
  }
}
BENCHMARK(BM_DemoStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DemoFrame(benchmark::State& state) {
  Show show;
  if (!show.start(1280, 720)) {
    state.SkipWithError("cannot start the show headless");
    return;
  }
  // Into the thick of it: several bursts in the air.
  for (int i = 0; i < 300; ++i) show.world.step();
  double simSeconds = 0, renderSeconds = 0;
  int64_t frames = 0, drawCalls = 0, particles = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    show.world.step();
    const auto t1 = std::chrono::steady_clock::now();
    show.render();
    const auto t2 = std::chrono::steady_clock::now();
    simSeconds += std::chrono::duration<double>(t1 - t0).count();
    renderSeconds += std::chrono::duration<double>(t2 - t1).count();
    drawCalls += show.renderer->stats().drawCalls;
    particles += show.renderer->stats().particles;
    ++frames;
  }
  state.counters["sim_ms"] = 1000.0 * simSeconds / double(frames);
  state.counters["render_ms"] = 1000.0 * renderSeconds / double(frames);
  state.counters["draw_calls"] = double(drawCalls) / double(frames);
  state.counters["particles"] = double(particles) / double(frames);
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
}  // namespace fw

BENCHMARK_MAIN();
