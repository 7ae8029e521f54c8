#pragma once
#include <cstdint>

namespace fw {

// The engine's one random generator (xoshiro128**), seeded so that runs repeat bit for bit.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);

  uint32_t nextU32();
  // Uniform float in [a, b], both ends included.
  float range(float a, float b);
  // Uniform integer from a up to but excluding b; returns a when b <= a.
  int range(int a, int b);
  // Uniform float in [0, 1].
  float value01();

 private:
  uint32_t s_[4];
};

}  // namespace fw
