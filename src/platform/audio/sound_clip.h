#pragma once
// A sound clip: mono 16-bit PCM at the engine's one sample rate. Clips are assets: built once (by
// the synthesiser at load time), then shared read-only by every voice that plays them. Sixteen
// bits keep the clips' rounding 96 dB under full scale, far below anything heard, at half the
// memory of floats (and the sound library's buffers hold them as they are).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {

// Every clip, the mixer and the offline renderer run at this rate, so no resampling happens
// anywhere except OpenAL's own pitch shifting.
inline constexpr int kAudioSampleRate = 48000;

struct SoundClip {
  std::string name;
  std::vector<int16_t> samples;  // mono; full scale is +-32767
  bool loopable = false;         // built so that its end joins its start without a click

  static constexpr float kFullScale = 32767.0f;
  // Sample i in [-1, 1].
  float sample(std::size_t i) const { return float(samples[i]) / kFullScale; }
  // Stores mono samples nominally in [-1, 1], rounded and clamped to 16 bits.
  void setSamples(const std::vector<float>& mono);

  std::size_t frameCount() const { return samples.size(); }
  double duration() const { return static_cast<double>(samples.size()) / kAudioSampleRate; }

  // FNV-1a over the exact bits of the samples: equal hashes mean bit-identical clips.
  uint64_t hash() const;
};

using SoundClipPtr = std::shared_ptr<const SoundClip>;

// Plain measurements of a clip, for the preview tool and the tests ("listening by analysis").
struct ClipStats {
  float peak = 0.0f;             // largest |sample|
  float rms = 0.0f;              // over the whole clip
  float spectralCentroid = 0.0f; // Hz, energy-weighted mean frequency of the whole clip
  double duration = 0.0;
};
ClipStats analyseClip(const SoundClip& clip);

// RMS of samples [begin, end) in seconds; clamps to the clip.
float rmsBetween(const SoundClip& clip, double begin, double end);

}  // namespace fw
