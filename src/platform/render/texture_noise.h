#pragma once
// Integer-hash noise for the generated textures. Everything is a pure function of its inputs
// (no global generator, no library distributions), so a texture is the same on every run.
// The periodic forms tile: pass the texture's period in noise cells.
#include <cmath>
#include <cstdint>

namespace fw::texgen {

inline uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
inline uint32_t hash2(int x, int y, uint32_t seed) {
  return hash32(static_cast<uint32_t>(x) * 0x9E3779B1U ^ hash32(static_cast<uint32_t>(y) + seed * 0x85EBCA77U));
}
// Uniform in [0, 1).
inline float rand01(int x, int y, uint32_t seed) { return (hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

inline int wrap(int v, int period) { return period > 0 ? ((v % period) + period) % period : v; }
inline float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise in [0, 1], tiling every `period` cells (0: no tiling).
inline float valueNoise(float x, float y, uint32_t seed, int period = 0) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = smooth(x - fx), ty = smooth(y - fy);
  auto at = [&](int cx, int cy) { return rand01(wrap(cx, period), wrap(cy, period), seed); };
  const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of value noise in about [0, 1]; each octave doubles frequency and period.
inline float fbm(float x, float y, uint32_t seed, int octaves, int period = 0, float gain = 0.5f) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101U, period);
    norm += amp;
    x *= 2.0f;
    y *= 2.0f;
    period *= 2;
    amp *= gain;
  }
  return sum / norm;
}

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float smoothstep(float e0, float e1, float x) { return smooth(clamp01((x - e0) / (e1 - e0))); }
inline uint8_t toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); }

}  // namespace fw::texgen
