// Particle throughput on the standard workload (the one bench/peers/irrlicht_particles.cpp runs
// on Irrlicht), and the machine's streaming bandwidth to judge it against.
//
// Workload: N live particles at steady state: box emitter, 2 s life, rate N/2 per second,
// gravity and a fade of each particle's own colour, 16 ms frames; each frame simulates and
// writes the instance data the renderer uploads, into a draw list cleared and refilled the way
// the app's scene drawing does it. items_per_second = particles simulated and written per
// second on one core. bench/particles_vs_irrlicht.sh runs the Irrlicht peer beside it.
//
// Bandwidth: BM_Stream* copy/triad large arrays (bytes_per_second). The particle benchmarks
// report bytes_per_particle (what the SoA layout reads and writes per particle per frame) and
// GB_per_s = that traffic at the measured rate, to compare with the stream numbers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/particles/particle_simd.h"
#include "platform/particles/particle_system.h"

namespace {

fw::ParticleConfig standardWorkload(int n, fw::SimulationSpace space) {
  fw::ParticleConfig c;
  c.main.duration = 5.0f;
  c.main.looping = true;
  c.main.startLifetime = fw::MinMaxCurve::constant(2.0f);
  c.main.startSpeed = fw::MinMaxCurve::constant(10.0f);
  c.main.startSize = fw::MinMaxCurve::constant(0.2f);
  // A colour per particle, as the peer's particles carry (its fade rewrites each one).
  c.main.startColor = fw::MinMaxGradient::twoColors(glm::vec4(1.0f), glm::vec4(1.0f, 0.9f, 0.8f, 1.0f));
  c.main.gravityModifier = 1.0f;
  c.main.simulationSpace = space;
  c.main.maxParticles = n + n / 4;
  c.main.playOnAwake = true;
  c.emission.rateOverTime = fw::MinMaxCurve::constant(float(n) / 2.0f);
  c.shape.type = fw::EmitterShape::Box;
  c.shape.boxSize = glm::vec3(2.0f, 1.0f, 2.0f);
  c.shape.rotation = glm::vec3(-90.0f, 0.0f, 0.0f);  // emit upwards
  c.colorOverLifetime.enabled = true;                 // fade out over the second half of life
  c.colorOverLifetime.color.alphaKeys = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
  return c;
}

// Bytes the frame loops move per live particle and frame in this layout (see
// ParticleSystem::integrate, killDead and writeRange): integrate reads position, velocity, age
// (and the lifetime stream unless uniform) and writes position, velocity, age; the death scan
// reads the age; the write pass reads position, velocity, age and every start-value stream that
// is not uniform, and writes one 64-byte instance. Uniform streams cost nothing per particle.
double bytesPerParticle(const fw::ParticleSystem& ps) {
  using S = fw::ParticleStorage;
  const S& st = ps.particles();
  int perParticle = 0;
  for (int s = S::Size; s <= S::Frame; ++s) perParticle += st.isUniform(s) ? 0 : 1;
  double integrate = 4.0 * (7 + (st.isUniform(S::InvLifetime) ? 0 : 1) + 7);
  double scan = 4.0;
  double write = 4.0 * (7 + perParticle) + 64.0;
  return integrate + scan + write;
}

void runWorkload(benchmark::State& state, fw::ParticleConfig config) {
  const int n = int(state.range(0));
  fw::ParticleSystem ps(std::move(config), 12345);
  glm::mat4 world(1.0f);
  fw::DrawList list;  // one per app, cleared and refilled every frame
  const float dt = 0.016f;
  auto frame = [&] {
    ps.simulate(dt, world);
    list.clear();
    ps.writeAllInstances(list, world);
  };
  for (int i = 0; i < 190; ++i) frame();  // 3 s: past one lifetime, at steady state (as the peer does)
  int64_t particles = 0;
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(list.particles.data());
    benchmark::ClobberMemory();
    particles += ps.liveCount();
  }
  const double bytes = bytesPerParticle(ps);
  state.SetItemsProcessed(particles);
  state.counters["live"] = double(ps.liveCount());
  state.counters["bytes_per_particle"] = bytes;
  // Traffic at the measured rate; x86 also reads each instance line before writing it (RFO).
  state.counters["GB_per_s"] = benchmark::Counter(double(particles) * bytes / 1e9, benchmark::Counter::kIsRate);
  state.counters["GB_per_s_rfo"] =
      benchmark::Counter(double(particles) * (bytes + 64.0) / 1e9, benchmark::Counter::kIsRate);
  state.counters["ns_per_particle"] =
      benchmark::Counter(double(particles) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  (void)n;
}

// The standard workload, world space like the peer's particles.
void BM_ParticlesWorld(benchmark::State& state) {
  runWorkload(state, standardWorkload(int(state.range(0)), fw::SimulationSpace::World));
}
BENCHMARK(BM_ParticlesWorld)->Arg(20000)->Arg(100000)->Arg(400000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Not the standard workload: local space (positions transformed by the emitter matrix on write).
void BM_ParticlesLocal(benchmark::State& state) {
  runWorkload(state, standardWorkload(int(state.range(0)), fw::SimulationSpace::Local));
}
BENCHMARK(BM_ParticlesLocal)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Not the standard workload: every start value random per particle (lifetime, size, rotation,
// colour, sheet frame), so no stream stays uniform, plus size over lifetime and a texture sheet.
// The worst case of the layout.
void BM_ParticlesRandomStart(benchmark::State& state) {
  const int n = int(state.range(0));
  fw::ParticleConfig c = standardWorkload(n, fw::SimulationSpace::World);
  c.main.startLifetime = fw::MinMaxCurve::between(1.8f, 2.2f);
  c.main.maxParticles = n + n / 2;
  c.main.startSize = fw::MinMaxCurve::between(0.1f, 0.3f);
  c.main.startRotation = fw::MinMaxCurve::between(0.0f, 360.0f);
  c.main.startColor = fw::MinMaxGradient::twoColors(glm::vec4(1, 0.4f, 0.1f, 1), glm::vec4(1, 0.9f, 0.5f, 1));
  c.sizeOverLifetime.enabled = true;
  c.sizeOverLifetime.size = fw::Curve::linear(1.0f, 0.2f);
  c.textureSheet.enabled = true;
  c.textureSheet.columns = c.textureSheet.rows = 4;
  c.textureSheet.startFrame = fw::MinMaxCurve::between(0.0f, 1.0f);
  runWorkload(state, c);
}
BENCHMARK(BM_ParticlesRandomStart)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Streaming bandwidth on this machine. Argument: bytes per array. 8 MB per array fits in L3 with
// three arrays (like the 100k working set); 128 MB does not (DRAM).
void BM_StreamCopy(benchmark::State& state) {
  size_t bytes = size_t(state.range(0));
  std::vector<char> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * bytes));  // read + write
}
BENCHMARK(BM_StreamCopy)->Arg(8 << 20)->Arg(128 << 20)->Unit(benchmark::kMicrosecond);

void BM_StreamTriad(benchmark::State& state) {
  size_t n = size_t(state.range(0)) / sizeof(float);
  std::vector<float> a(n, 1.0f), b(n, 2.0f), c(n, 3.0f);
  const fw::simd::v4 s = fw::simd::splat(1.5f);
  for (auto _ : state) {
    // Explicit 4-wide vectors: at -O2 GCC does not vectorise a loop that needs a scalar tail,
    // and a scalar triad would measure the core, not the memory.
    for (size_t i = 0; i + 4 <= n; i += 4)
      fw::simd::store(a.data() + i, fw::simd::load(b.data() + i) + s * fw::simd::load(c.data() + i));
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(3 * n * sizeof(float)));  // 2 reads + 1 write
}
BENCHMARK(BM_StreamTriad)->Arg(8 << 20)->Arg(128 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
