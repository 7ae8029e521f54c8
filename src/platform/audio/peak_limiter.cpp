#include "platform/audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace fw {
namespace {

// Close enough to 1 to stop being a gain: the bus is left untouched again.
constexpr float kUnityDeficit = 1e-5f;

}  // namespace

PeakLimiter::PeakLimiter(int sampleRate)
    : ceiling_(std::pow(10.0f, kCeilingDb / 20.0f)),
      lookAhead_(std::max(1.0f, kLookAheadSeconds * float(sampleRate))),
      keep_(std::exp(-1.0f / (kReleaseSeconds * float(sampleRate)))) {
  overshoots_.reserve(1024);
}

void PeakLimiter::process(float* out, std::size_t frames) {
  overshoots_.clear();
  for (std::size_t i = 0; i < frames; ++i) {
    const float peak = std::max(std::abs(out[i * 2]), std::abs(out[i * 2 + 1]));
    if (peak > ceiling_) overshoots_.push_back({i, ceiling_ / peak});
  }
  if (overshoots_.empty() && deficit_ == 0.0f) return;

  std::size_t next = 0;  // the first overshoot not yet behind
  for (std::size_t i = 0; i < frames; ++i) {
    // The gain's distance to 1 shrinks; kept apart from the gain, whose rounding near 1 is too
    // coarse for such small steps.
    float deficit = deficit_ * keep_;
    if (deficit < kUnityDeficit) deficit = 0.0f;
    float g = 1.0f - deficit;
    while (next < overshoots_.size() && overshoots_[next].frame < i) ++next;
    // Each peak ahead allows a gain that falls in a straight line from 1, a look-ahead before
    // it, to its own gain on it.
    for (std::size_t k = next; k < overshoots_.size(); ++k) {
      const float distance = float(overshoots_[k].frame - i);
      if (distance >= lookAhead_) break;
      const float r = overshoots_[k].gain;
      g = std::min(g, r + (1.0f - r) * distance / lookAhead_);
    }
    if (g < 1.0f - deficit) deficit = 1.0f - g;
    deficit_ = deficit;
    if (deficit != 0.0f) {
      out[i * 2] *= g;
      out[i * 2 + 1] *= g;
    }
  }
}

}  // namespace fw
