#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/jthread.h"
#include "platform/render/image.h"

namespace fw {

// One kept picture of a clip, in planar YUV 4:2:0 (a third of the memory of RGBA, and what the
// video encoder takes as it is).
struct ClipFrame {
  double time = 0.0;          // running time when it was drawn
  uint64_t audioFrame = 0;    // the sound frame (48 kHz) heard then
  int width = 0, height = 0;  // even
  std::vector<uint8_t> yuv;   // Y plane, then U, then V
};

// The last seconds, ready to be written: frames in order and the sound from the first frame on.
struct ClipSnapshot {
  std::vector<std::shared_ptr<const ClipFrame>> frames;
  std::vector<float> audio;  // interleaved stereo, 48 kHz
  double fps = 30.0;
  double seconds() const;
};

// Keeps the last `seconds` of pictures (downscaled, at `fps`) and sound of a run, so that one tap
// can write them as a clip. Pictures are converted and stored on a worker thread; the frame loop
// only hands them over.
class ClipKeeper {
 public:
  explicit ClipKeeper(double seconds = 10.0, double fps = 30.0);
  ~ClipKeeper();
  ClipKeeper(const ClipKeeper&) = delete;
  ClipKeeper& operator=(const ClipKeeper&) = delete;

  // The size pictures are kept at for a screen: its shorter side at most 360 pixels, even sides.
  static void clipSize(int screenWidth, int screenHeight, int& width, int& height);
  // Whether a picture drawn at running time `t` should be kept.
  bool wantsFrame(double t) const { return t + 1e-9 >= nextFrameTime_; }
  // Marks the picture of running time `t` as taken (its pixels arrive later, by addFrame).
  void frameTaken(double t);
  void addFrame(double time, uint64_t audioFrame, Image rgba);
  void addAudio(const std::vector<float>& interleavedStereo);
  uint64_t audioFrames() const { return audioFrames_; }
  // The kept seconds up to now; waits for pictures still being converted.
  ClipSnapshot snapshot();

 private:
  void convertLoop(stop_token stop);
  double seconds_, fps_;
  double nextFrameTime_ = 0.0;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable_any idle_;
  struct Pending {
    double time;
    uint64_t audioFrame;
    Image rgba;
  };
  std::deque<Pending> toConvert_;
  bool converting_ = false;
  std::deque<std::shared_ptr<const ClipFrame>> frames_;
  std::vector<float> audioRing_;  // the last seconds of sound, a ring
  uint64_t audioFrames_ = 0;      // sound frames ever added
  jthread worker_;
};

}  // namespace fw
