#pragma once
// The master bus's safety: a peak limiter on the summed stereo output, so that many loud voices
// at once never reach full scale. Below the ceiling it does nothing at all (the gain is exactly
// 1 and no sample is touched), so a mix that never comes near it is bit-for-bit unchanged.
//
// It adds no delay: it looks ahead only within the block it is given (a rendered frame's sound),
// which is where a frame's new voices begin. The gain glides down over the look-ahead before a
// peak, so a peak lands on the ceiling and no sample goes over, and comes back up slowly.
#include <cstddef>
#include <vector>

namespace fw {

class PeakLimiter {
 public:
  static constexpr float kCeilingDb = -1.0f;
  static constexpr float kLookAheadSeconds = 0.002f;
  static constexpr float kReleaseSeconds = 0.25f;  // time constant of the gain's return to 1

  explicit PeakLimiter(int sampleRate = 48000);

  // Limits `frames` interleaved stereo frames in place.
  void process(float* interleavedStereo, std::size_t frames);
  float gain() const { return 1.0f - deficit_; }
  float ceiling() const { return ceiling_; }

 private:
  struct Overshoot {
    std::size_t frame;
    float gain;  // the gain that brings this frame's louder channel to the ceiling
  };

  float ceiling_;
  float lookAhead_;  // frames
  float keep_;       // per-frame share of the gain's distance to 1 that remains
  float deficit_ = 0.0f;  // 1 - the gain
  std::vector<Overshoot> overshoots_;  // of the current block; kept to reuse its storage
};

}  // namespace fw
