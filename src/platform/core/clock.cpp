#include "platform/core/clock.h"

#include <algorithm>

namespace fw {

void Clock::beginFrame(double measuredDt) {
  // A stall (debugger, window drag) must not turn into one huge simulation step.
  dt_ = fixed() ? fixedDt_ : std::clamp(measuredDt, 0.0, 1.0 / 10.0);
  time_ += dt_;
  ++frames_;
}

}  // namespace fw
