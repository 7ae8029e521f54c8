#pragma once
// A sound clip: mono PCM at the engine's one sample rate. Clips are assets: built once (by the
// synthesiser at load time), then shared read-only by every voice that plays them.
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
  std::vector<float> samples;  // mono, nominally in [-1, 1]
  bool loopable = false;       // built so that its end joins its start without a click

  std::size_t frameCount() const { return samples.size(); }
  double duration() const { return static_cast<double>(samples.size()) / kAudioSampleRate; }

  // 16-bit PCM, rounded and clamped; what backends without float support are given.
  std::vector<int16_t> toInt16() const;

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
