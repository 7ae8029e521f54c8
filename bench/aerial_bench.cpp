// Simulation cost of the aerial catalog items at their busiest moment: one world step (the
// components, the scheduler, the particles with their sub-emitters, the silent audio) with
// the heaviest aerial item at its particle peak, alone and nine at once as show mode lights
// them. The peak is found first by running every aerial item once; each timed iteration is one
// frame of a one-second window centred on it. Counters: live particles and emitters at the
// window's start. Goal: nine at the peak under 2 ms of one core per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/content.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/screen.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {
namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kWindow = 60;  // frames timed, centred on the peak

const char* const kItems[] = {"CakeFinale", "CakeRandom", "CakeWobble", "CakeThunder", "RocketCrackle",
                              "RocketColour", "RocketLight", "RocketRack", "CandleMulti", "CandleBig",
                              "Spinner", "Flyer", "FlashPowder"};

// A headless world with the shipped data: `count` copies of one item on the show-mode cells,
// all lit on the first frame.
class Field {
 public:
  Field(const std::string& id, int count) {
    world_.clock().setFixedFrameTime(kDt);
    world_.setService(std::make_shared<Screen>(Screen{1080, 1920}));
    world_.addSystem(stepParticles);
    world_.addSystem(stepAudio);
    content_ = std::make_unique<Content>(world_, Content::defaultDataDir());
    if (!content_->load()) {
      std::fprintf(stderr, "aerial_bench: %s\n", content_->error().c_str());
      return;
    }
    const Node* tmpl = content_->scenes().findTemplate(id);
    if (!tmpl) return;
    const float h = tmpl->get<Pyrotechnics>()->_height;
    for (int i = 0; i < count; ++i) {
      const glm::vec3 cell(6.0f * float(i % 3 - 1), h, 6.0f * float(i / 3 - 1));
      items_.push_back(world_.instantiate(*tmpl, cell, glm::quat(1, 0, 0, 0)).get<Pyrotechnics>());
    }
    world_.step();
    for (int i = 0; i < count; ++i) items_[size_t(i)]->SetShowMode(i);
  }
  bool ready() const { return !items_.empty(); }
  void step() { world_.step(); }
  uint64_t frame() const { return world_.clock().frameCount(); }
  int particles() const {
    int n = 0;
    for (ParticleEmitter* e : world_.componentsOf<ParticleEmitter>()) n += e->liveCount();
    return n;
  }
  size_t emitters() const { return world_.componentsOf<ParticleEmitter>().size(); }

 private:
  World world_{20261223};
  std::unique_ptr<Content> content_;
  std::vector<Pyrotechnics*> items_;
};

struct Peak {
  std::string id;
  uint64_t frame = 0;
  int particles = 0;
};

// Runs every aerial item once (40 s each) and keeps the frame with the most live particles.
const Peak& heaviest() {
  static const Peak peak = [] {
    Peak best;
    for (const char* id : kItems) {
      Field f(id, 1);
      if (!f.ready()) continue;
      for (int i = 0; i < int(40.0 / kDt); ++i) {
        f.step();
        if (const int n = f.particles(); n > best.particles) best = {id, f.frame(), n};
      }
    }
    std::fprintf(stderr, "aerial_bench: heaviest item %s, %d particles at %.2f s\n", best.id.c_str(), best.particles,
                 double(best.frame) * kDt);
    return best;
  }();
  return peak;
}

void BM_HeaviestAerialAtPeak(benchmark::State& state) {
  const int count = int(state.range(0));
  const Peak& peak = heaviest();
  Field field(peak.id, count);
  if (!field.ready()) {
    state.SkipWithError("the aerial items did not load");
    return;
  }
  while (field.frame() + kWindow / 2 < peak.frame) field.step();
  state.counters["particles"] = double(field.particles());
  state.counters["emitters"] = double(field.emitters());
  for (auto _ : state) field.step();
  state.SetLabel(peak.id + " x" + std::to_string(count));
}
BENCHMARK(BM_HeaviestAerialAtPeak)->Arg(1)->Arg(9)->Iterations(kWindow)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fw

BENCHMARK_MAIN();
