// The particle path as the app runs it: the shipped scene data with the real components, the
// main scene in show mode with nine items placed through the show controller, and per timed
// frame the world's step (components, scheduler, particles with their sub-emitters, silent
// audio) plus the draw-list build (scene drawing with every particle batch written). No GL.
//
// Two line-ups: nine CakeFinale, and the nine heaviest different items of the show strip
// (CreateMrt always among them; the rest found by running each strip item alone). Each is
// first run once to find the frame with the most particles; every repetition then runs a fresh
// world to 30 frames before that peak and times the 60 frames around it.
//
// Counters: particles and batches at the window's start, sim_ms and build_ms per frame, and
// ns_per_particle (step + build per live particle), all in this thread's CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/content.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/graphics/screen.h"
#include "platform/input/touch_input.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"
#include "platform/storage/preferences.h"
#include "shell/menu.h"
#include "shell/pyrotechnics.h"
#include "shell/show.h"

namespace fw {
namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kMainScene = 1;
constexpr int kWindow = 60;        // frames timed, centred on the peak
constexpr int kScanFrames = 2400;  // 40 s: every item has burnt out by then

// The main scene in show mode with the given show-strip items placed, lit at once.
class ShowField {
 public:
  explicit ShowField(const std::vector<int>& strip) {
    prefsDir_ = std::filesystem::temp_directory_path() / ("fw_app_path_bench_" + std::to_string(::getpid()));
    world_.clock().setFixedFrameTime(kDt);
    world_.setService(std::make_shared<Screen>(Screen{720, 1280}));
    world_.setService(std::make_shared<TouchInput>());
    world_.setService(std::make_shared<Preferences>(prefsDir_ / "prefs"));
    world_.addSystem(stepParticles);
    world_.addSystem(stepAudio);
    drawing_.addContributor(drawParticles);
    content_ = std::make_unique<Content>(world_, Content::defaultDataDir());
    if (!content_->load() || !content_->scenes().loadScene(kMainScene)) {
      std::fprintf(stderr, "app_path_bench: %s\n", content_->error().c_str());
      return;
    }
    world_.step();
    Menu* menu = world_.findComponent<Menu>();
    show_ = world_.findComponent<Show>();
    if (!menu || !show_) return;
    menu->GoShow();
    for (int i : strip) show_->InstallPyro(i);
  }
  ~ShowField() {
    world_.clearScene();
    std::error_code ec;
    std::filesystem::remove_all(prefsDir_, ec);
  }
  bool ready() const { return show_ && show_->PyroCount > 0; }
  void step() { world_.step(); }
  void build() { drawing_.build(world_, list_); }
  uint64_t frame() const { return world_.clock().frameCount(); }
  const Show& show() const { return *show_; }
  int64_t particles() const {
    int64_t n = 0;
    for (const ParticleBatch& b : list_.particles) n += int64_t(b.instances.size());
    return n;
  }
  size_t batches() const { return list_.particles.size(); }

 private:
  World world_{20261224};
  std::filesystem::path prefsDir_;
  std::unique_ptr<Content> content_;
  SceneDrawing drawing_;
  DrawList list_;
  Show* show_ = nullptr;
};

// This thread's CPU time: the machine may be busy with other work, which wall time would count.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Peak {
  uint64_t frame = 0;
  int64_t particles = 0;
};

Peak findPeak(const std::vector<int>& strip) {
  ShowField f(strip);
  Peak best;
  if (!f.ready()) return best;
  for (int i = 0; i < kScanFrames; ++i) {
    f.step();
    f.build();
    if (const int64_t n = f.particles(); n > best.particles) best = {f.frame(), n};
  }
  return best;
}

std::vector<int> stripIndices(const char* id) {
  ShowField f({});
  std::vector<int> out;
  for (size_t i = 0; i < f.show().Pyrotechnics.size(); ++i)
    if (const Pyrotechnics* p = f.show().Pyrotechnics[i].get(); p && p->node().name() == id) out.push_back(int(i));
  return out;
}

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
  // Every repetition runs a fresh world to the same frames (untimed: before the loop).
  ShowField field(strip);
  while (field.frame() + kWindow / 2 < peak.frame) field.step();
  field.build();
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
  static const std::string names = [&] {
    ShowField f({});
    std::string out;
    for (int i : nine) out += (out.empty() ? "" : " ") + f.show().Pyrotechnics[size_t(i)]->node().name();
    return out;
  }();
  std::fprintf(stderr, "app_path_bench: the nine heaviest: %s\n", names.c_str());
}
BENCHMARK(BM_NineHeaviestItemsAtPeak)->Iterations(kWindow)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fw

BENCHMARK_MAIN();
