#pragma once
#include <cstdint>

namespace fw {

// Frame time and running time. In fixed mode every frame lasts exactly `fixedDt` seconds,
// which makes tests and headless recordings repeatable.
class Clock {
 public:
  void setFixedFrameTime(double dt) { fixedDt_ = dt; }
  bool fixed() const { return fixedDt_ > 0.0; }
  double fixedFrameTime() const { return fixedDt_; }

  // Starts a new frame. `measuredDt` is used only when not in fixed mode.
  void beginFrame(double measuredDt);

  float dt() const { return float(dt_); }
  double time() const { return time_; }
  uint64_t frameCount() const { return frames_; }

 private:
  double fixedDt_ = 0.0;
  double dt_ = 0.0;
  double time_ = 0.0;
  uint64_t frames_ = 0;
};

}  // namespace fw
