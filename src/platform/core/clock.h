#pragma once
#include <cstdint>

namespace fw {

// Frame time and running time. In fixed mode every frame lasts exactly `fixedDt` seconds,
// which makes tests and headless recordings repeatable.
//
// The time scale slows the game down or stops it (0: paused): dt() and time() are the game's
// scaled frame and running time, which everything that moves, fades, waits or plays follows.
// The unscaled pair is the time that really passed, for what must go on while the game is
// slowed or paused (the camera, the interface, recording).
class Clock {
 public:
  static constexpr double kMaxTimeScale = 4.0;

  void setFixedFrameTime(double dt) { fixedDt_ = dt; }
  bool fixed() const { return fixedDt_ > 0.0; }
  double fixedFrameTime() const { return fixedDt_; }

  // Clamped to [0, kMaxTimeScale]; anything not a number reads as 1. Applies from the next frame.
  void setTimeScale(double scale);
  double timeScale() const { return timeScale_; }

  // Starts a new frame. `measuredDt` is used only when not in fixed mode.
  void beginFrame(double measuredDt);

  float dt() const { return float(dt_); }
  double time() const { return time_; }
  float unscaledDt() const { return float(unscaledDt_); }
  double unscaledTime() const { return unscaledTime_; }
  // How long the last frame really took, without the limit that keeps a step of the game short
  // after a stall (the fixed frame time in fixed mode): what a frame-rate readout counts.
  double frameSeconds() const { return frameSeconds_; }
  uint64_t frameCount() const { return frames_; }

 private:
  double fixedDt_ = 0.0;
  double timeScale_ = 1.0;
  double dt_ = 0.0;
  double time_ = 0.0;
  double unscaledDt_ = 0.0;
  double unscaledTime_ = 0.0;
  double frameSeconds_ = 0.0;
  uint64_t frames_ = 0;
};

}  // namespace fw
