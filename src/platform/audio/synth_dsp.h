#pragma once
// Small DSP building blocks of the clip synthesiser. Private to the audio module: plain, portable
// arithmetic (no std:: distributions, whose output differs between standard libraries), so the
// same recipe and seed give the same samples everywhere the float maths is the same.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace fw::synth {

inline constexpr float kPi = std::numbers::pi_v<float>;

// PCG32 (O'Neill), seeded through splitmix64 so that nearby seeds give unrelated streams. Kept
// apart from the engine's generator: a clip must not change when gameplay draws numbers in
// another order, and the synthesiser needs half-open [0, 1) draws.
class Rng {
 public:
  explicit Rng(uint64_t seed, uint64_t stream = 0) {
    uint64_t s = seed;
    state_ = 0;
    inc_ = (splitmix(s) ^ (stream * 0x9e3779b97f4a7c15ull)) | 1u;
    next();
    state_ += splitmix(s);
    next();
  }
  uint32_t next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float uniform(float a, float b) { return a + (b - a) * uniform(); }
  float bipolar() { return uniform() * 2.0f - 1.0f; }                                  // [-1, 1)
  float logUniform(float a, float b) { return a * std::pow(b / a, uniform()); }

 private:
  static uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  uint64_t state_, inc_;
};

// RBJ cookbook biquad, transposed direct form II with double state (low cut-offs stay stable).
class Biquad {
 public:
  enum class Type { Lowpass, Highpass, Bandpass, Peak };
  void set(Type type, float freq, float q, float gainDb, float sampleRate) {
    double w0 = 2.0 * std::numbers::pi * std::min<double>(freq, 0.49 * sampleRate) / sampleRate;
    double cw = std::cos(w0), sw = std::sin(w0);
    double alpha = sw / (2.0 * q);
    double b0, b1, b2, a0, a1, a2;
    switch (type) {
      case Type::Lowpass:
        b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
        a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
      case Type::Highpass:
        b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
        a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
      case Type::Bandpass:  // constant 0 dB peak gain
        b0 = alpha; b1 = 0; b2 = -alpha;
        a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
      case Type::Peak:
      default: {
        double A = std::pow(10.0, gainDb / 40.0);
        b0 = 1 + alpha * A; b1 = -2 * cw; b2 = 1 - alpha * A;
        a0 = 1 + alpha / A; a1 = -2 * cw; a2 = 1 - alpha / A;
        break;
      }
    }
    b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0; a1_ = a1 / a0; a2_ = a2 / a0;
  }
  float process(float x) {
    double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// One-pole lowpass (6 dB/octave), for echoes and reverb damping.
class OnePole {
 public:
  void setLowpass(float freq, float sampleRate) {
    a_ = freq <= 0.0f ? 1.0f : 1.0f - std::exp(-2.0f * kPi * freq / sampleRate);
  }
  float process(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_ = 1.0f, y_ = 0.0f;
};

// Smooth random signal in [-1, 1]: new random targets `rate` times a second, cosine-interpolated.
class SmoothNoise {
 public:
  SmoothNoise(Rng& rng, float rate, float sampleRate)
      : rng_(rng), step_(rate / sampleRate), a_(rng.bipolar()), b_(rng.bipolar()) {}
  float next() {
    float w = 0.5f - 0.5f * std::cos(kPi * t_);
    float v = a_ + (b_ - a_) * w;
    t_ += step_;
    if (t_ >= 1.0f) {
      t_ -= 1.0f;
      a_ = b_;
      b_ = rng_.bipolar();
    }
    return v;
  }

 private:
  Rng& rng_;
  float step_, t_ = 0.0f, a_, b_;
};

// Paul Kellet's economy pink filter over white noise; about unit peak.
class PinkFilter {
 public:
  float process(float w) {
    b0_ = 0.99765f * b0_ + w * 0.0990460f;
    b1_ = 0.96300f * b1_ + w * 0.2965164f;
    b2_ = 0.57000f * b2_ + w * 1.0526913f;
    return (b0_ + b1_ + b2_ + w * 0.1848f) * 0.25f;
  }

 private:
  float b0_ = 0, b1_ = 0, b2_ = 0;
};

// Leaky integrator of white noise (about -6 dB/octave) with its level brought back near unity.
class BrownFilter {
 public:
  float process(float w) {
    y_ = 0.995f * y_ + 0.05f * w;
    return y_ * 1.6f;
  }

 private:
  float y_ = 0.0f;
};

// Mono Schroeder/Moorer reverb: eight damped feedback combs in parallel, then four allpasses.
// Used for the night-air tail of reports; the comb feedback is set from the wanted decay time.
class Reverb {
 public:
  Reverb(float t60, float damping, float size, float sampleRate) {
    static constexpr int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kAllpasses[4] = {556, 441, 341, 225};
    float scale = sampleRate / 44100.0f;
    for (int i = 0; i < 8; ++i) {
      int len = std::max(1, static_cast<int>(kCombs[i] * scale * size));
      Comb c;
      c.buf.assign(len, 0.0f);
      c.feedback = std::pow(10.0f, -3.0f * len / (t60 * sampleRate));
      c.damp.setLowpass(damping, sampleRate);
      combs_.push_back(std::move(c));
    }
    for (int len0 : kAllpasses) {
      Allpass a;
      a.buf.assign(std::max(1, static_cast<int>(len0 * scale)), 0.0f);
      allpasses_.push_back(std::move(a));
    }
  }
  float process(float x) {
    float sum = 0.0f;
    for (auto& c : combs_) {
      float y = c.buf[c.pos];
      c.buf[c.pos] = x + c.damp.process(y) * c.feedback;
      if (++c.pos == c.buf.size()) c.pos = 0;
      sum += y;
    }
    sum *= 0.125f;
    for (auto& a : allpasses_) {
      float b = a.buf[a.pos];
      float y = b - 0.5f * sum;
      a.buf[a.pos] = sum + 0.5f * b;
      if (++a.pos == a.buf.size()) a.pos = 0;
      sum = y;
    }
    return sum;
  }

 private:
  struct Comb {
    std::vector<float> buf;
    std::size_t pos = 0;
    float feedback = 0.0f;
    OnePole damp;
  };
  struct Allpass {
    std::vector<float> buf;
    std::size_t pos = 0;
  };
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
};

}  // namespace fw::synth
