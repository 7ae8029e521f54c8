/*
 * Stores a clip's samples as 16-bit integers and measures them afterwards. setSamples() fills the
 * one vector that hash(), analyseClip() and rmsBetween() read; those three leave the clip
 * unchanged, so their order does not matter once it is filled. analyseClip() sends windowed frames
 * through the local fft() to find the centroid, while peak and RMS come straight from the samples.
 */
#include "platform/audio/sound_clip.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

namespace fw {

// Replaces the old contents and length. Clamping comes before scaling, so input beyond full scale
// cannot wrap round: 2.0 is stored as 32767.
void SoundClip::setSamples(const std::vector<float>& mono) {
  samples.resize(mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i)
    samples[i] = static_cast<int16_t>(std::lrint(std::clamp(mono[i], -1.0f, 1.0f) * kFullScale));
}

uint64_t SoundClip::hash() const {
  uint64_t h = 1469598103934665603ull;
  for (int16_t s : samples) {
    const auto bits = static_cast<uint16_t>(s);
    for (int b = 0; b < 2; ++b) {
      h ^= (bits >> (8 * b)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

namespace {

// In-place iterative radix-2 FFT; n must be a power of two. Only used for analysis.
void fft(std::vector<std::complex<float>>& a) {
  const std::size_t n = a.size();
  // Bit-reversal reordering: j is i with its bits mirrored, and i < j swaps each pair just once.
  // With n = 8, index 1 (001) trades places with 4 (100).
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const float ang = -2.0f * std::numbers::pi_v<float> / static_cast<float>(len);
    const std::complex<float> wl(std::cos(ang), std::sin(ang));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<float> w(1.0f, 0.0f);
      for (std::size_t k = 0; k < len / 2; ++k) {
        auto u = a[i + k];
        auto v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

}  // namespace

ClipStats analyseClip(const SoundClip& clip) {
  ClipStats st;
  st.duration = clip.duration();
  if (clip.samples.empty()) return st;
  double sq = 0.0;
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    const float s = clip.sample(i);
    st.peak = std::max(st.peak, std::fabs(s));
    sq += static_cast<double>(s) * s;
  }
  st.rms = static_cast<float>(std::sqrt(sq / clip.samples.size()));

  // Energy-weighted centroid over Hann-windowed frames of 2048 with half overlap.
  constexpr std::size_t kN = 2048;
  std::vector<float> window(kN);
  for (std::size_t i = 0; i < kN; ++i)
    window[i] = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * i / (kN - 1));
  std::vector<std::complex<float>> buf(kN);
  double num = 0.0, den = 0.0;
  // The tail is padded with zeros, so a clip shorter than one frame is still measured; 3000
  // samples give frames at 0, 1024 and 2048.
  for (std::size_t start = 0; start < clip.samples.size(); start += kN / 2) {
    for (std::size_t i = 0; i < kN; ++i) {
      std::size_t k = start + i;
      float s = k < clip.samples.size() ? clip.sample(k) : 0.0f;
      buf[i] = {s * window[i], 0.0f};
    }
    fft(buf);
    // Bin 0, the constant offset, is left out, and the upper half only mirrors the lower for real
    // input. One bin spans 48000 / 2048 = 23.4375 Hz.
    for (std::size_t b = 1; b < kN / 2; ++b) {
      double e = std::norm(buf[b]);
      num += e * (static_cast<double>(b) * kAudioSampleRate / kN);
      den += e;
    }
  }
  st.spectralCentroid = den > 0.0 ? static_cast<float>(num / den) : 0.0f;
  return st;
}

float rmsBetween(const SoundClip& clip, double begin, double end) {
  auto clampIndex = [&](double t) {
    double i = std::floor(t * kAudioSampleRate);
    return static_cast<std::size_t>(std::clamp(i, 0.0, static_cast<double>(clip.samples.size())));
  };
  std::size_t a = clampIndex(begin), b = clampIndex(end);
  // An empty or reversed span, or one wholly outside the clip, ends here, before the division by b
  // - a.
  if (b <= a) return 0.0f;
  double sq = 0.0;
  for (std::size_t i = a; i < b; ++i) sq += static_cast<double>(clip.sample(i)) * clip.sample(i);
  return static_cast<float>(std::sqrt(sq / (b - a)));
}

}  // namespace fw
