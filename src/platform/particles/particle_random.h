#pragma once
// The particle system's own generator: small, fast and fully deterministic (same seed, same
// sequence on every platform), so that a seeded headless run reproduces its particles bit for
// bit. It is separate from the engine generator on purpose: particles draw thousands of numbers
// per frame and must not disturb the gameplay sequence.
#include <cstdint>

namespace fw {

class ParticleRng {
 public:
  explicit ParticleRng(uint64_t seed = 1) : state_(seed) {}

  void seed(uint64_t s) { state_ = s; }
  uint64_t state() const { return state_; }

  // SplitMix64: one add and a few multiply/xor-shifts per draw, passes BigCrush.
  // Always inlined: a birth draws four or five numbers, and a call each cost more than the draw.
  [[gnu::always_inline]] uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A float in [0, 1], both ends included (the engine's convention for float ranges).
  [[gnu::always_inline]] float unit() { return float(next() >> 40) * (1.0f / 16777215.0f); }

  // A float in [a, b], both ends included.
  float range(float a, float b) { return a + (b - a) * unit(); }

  // An integer in [a, b], both ends included (burst counts "between 40 and 60").
  int rangeInclusive(int a, int b) {
    if (b <= a) return a;
    uint64_t span = uint64_t(int64_t(b) - int64_t(a)) + 1;
    return int(int64_t(a) + int64_t(next() % span));
  }

 private:
  uint64_t state_;
};

// Mixes a seed with a stream index, so that sub-emitters get independent sequences.
inline uint64_t particleSeedMix(uint64_t seed, uint64_t stream) {
  ParticleRng r(seed ^ (stream * 0xD1B54A32D192ED03ull));
  return r.next();
}

}  // namespace fw
