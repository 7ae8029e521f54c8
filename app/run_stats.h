#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fw {

// Frame figures of one run, written as one JSON object at its end (--stats FILE): frame count;
// simulation, draw-list build, render, whole-frame and CPU times (median, 95th percentile, maximum, in ms); the
// particles drawn (median, and the peak); particle and total draw calls (median, maximum); the
// peak resident memory of the process; the time from the process's start to the end of its
// first frame. With --stats-from, only the frames from then on count (the first frame's time
// still does).
class RunStats {
 public:
  struct Frame {
    double simMs = 0.0;
    double buildMs = 0.0;
    double renderMs = 0.0;
    double cpuMs = 0.0;  // the process's CPU time over the frame, every thread's (a software rasteriser's too)
    // The main thread's wall time of the whole frame (step, draw, present, clip keeping, sound),
    // and its CPU time over it: the frame loop's own work, without the waits.
    double frameMs = 0.0;
    double mainCpuMs = 0.0;
    int64_t particles = 0;
    int particleDrawCalls = 0;
    int drawCalls = 0;
  };
  void add(const Frame& f) { frames_.push_back(f); }
  // When the first frame was on screen, in ms since the process started (see processAgeMs).
  void setFirstFrameMs(double ms) {
    firstFrameMs_ = ms;
    firstFrameSet_ = true;
  }
  bool hasFirstFrame() const { return firstFrameSet_; }
  size_t frames() const { return frames_.size(); }
  nlohmann::json toJson(double rssPeakMb) const;
  // False, with `error` set, when the file cannot be written.
  bool write(const std::string& path, std::string& error) const;

  // The process's peak resident set so far, in MB.
  static double residentPeakMb();
  // How long this process has been running, in ms, from the kernel's record of its start (which
  // has a resolution of one clock tick, 10 ms): exec, dynamic loading and static set-up count.
  // Negative when it cannot be told.
  static double processAgeMs();
  // CPU time used by every thread of this process so far, in ms: what a frame costs on a
  // machine busy with other work, where its wall time also counts the waiting.
  static double processCpuMs();
  // CPU time used by the calling thread so far, in ms.
  static double threadCpuMs();

 private:
  std::vector<Frame> frames_;
  double firstFrameMs_ = -1.0;
  bool firstFrameSet_ = false;
};

}  // namespace fw
