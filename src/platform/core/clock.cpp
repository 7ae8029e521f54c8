#include "platform/core/clock.h"

#include <algorithm>

namespace fw {

void Clock::setTimeScale(double scale) {
  timeScale_ = scale == scale ? std::clamp(scale, 0.0, kMaxTimeScale) : 1.0;
}

void Clock::beginFrame(double measuredDt) {
  frameSeconds_ = fixed() ? fixedDt_ : std::clamp(measuredDt, 0.0, 3600.0);
  // A stall (debugger, window drag) must not turn into one huge simulation step.
  unscaledDt_ = fixed() ? fixedDt_ : std::min(frameSeconds_, 1.0 / 10.0);
  unscaledTime_ += unscaledDt_;
  // At 1 the scaled time is the unscaled time to the last bit, so runs at normal speed are
  // exactly what they were before there was a time scale.
  dt_ = timeScale_ == 1.0 ? unscaledDt_ : unscaledDt_ * timeScale_;
  time_ += dt_;
  ++frames_;
}

}  // namespace fw
