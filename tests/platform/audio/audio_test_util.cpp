/*
 * Makes sine clips and measures their level, so that audio tests need no sound files.
 */
#include "audio_test_util.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fw::test {

SoundClipPtr sineClip(double seconds, float hz, float amp, const char* name) {
  auto clip = std::make_shared<SoundClip>();
  clip->name = name;
  // Rounding keeps a product just below a whole number from losing a sample.
  std::size_t n = static_cast<std::size_t>(std::lround(seconds * kAudioSampleRate));
  std::vector<float> mono(n);
  for (std::size_t i = 0; i < n; ++i)
    mono[i] = amp * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / kAudioSampleRate);
  clip->setSamples(mono);
  return clip;
}

float channelRms(const std::vector<float>& stereo, int channel, std::size_t begin, std::size_t end) {
  // The buffer holds two samples a frame, so its length in frames is half its size. An empty range
  // gives 0 instead of a division by zero.
  end = std::min(end, stereo.size() / 2);
  if (end <= begin) return 0.0f;
  double sq = 0.0;
  for (std::size_t f = begin; f < end; ++f) {
    double s = stereo[f * 2 + channel];
    sq += s * s;
  }
  return static_cast<float>(std::sqrt(sq / static_cast<double>(end - begin)));
}

}  // namespace fw::test
