#pragma once
#include <filesystem>
#include <string>

#include "platform/audio/wav_writer.h"
#include "platform/render/contact_sheet.h"
#include "platform/render/image.h"

namespace fw {

// What a headless run writes to its output folder: PNG frames at a chosen rate (frames/frame_NNNNN.png;
// other files there are the user's and stay), named screenshots, audio.wav, contact.png and, when
// ffmpeg is on the PATH, video.mp4 with sound. Every write is checked: after the first failure
// error() says what could not be written and the run should stop.
class Recorder {
 public:
  bool open(const std::filesystem::path& dir, double captureFps, std::string& error);
  bool isOpen() const { return !dir_.empty(); }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Whether the frame at running time `t` is one to keep.
  bool wantsFrame(double t) const { return isOpen() && !failed() && t + 1e-9 >= nextFrameTime_; }
  void addFrame(const Image& frame);
  void screenshot(const std::string& name, const Image& frame);
  void addAudio(const std::vector<float>& interleavedStereo);
  // Writes contact.png, closes audio.wav and makes the video. Returns a summary line; failed()
  // tells whether everything was written.
  std::string finish();

 private:
  void fail(const std::string& message);
  std::filesystem::path dir_;
  double captureFps_ = 10.0;
  double nextFrameTime_ = 0.0;
  int frames_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;
  ContactSheet sheet_;
  WavWriter wav_;
  std::string error_;
};

}  // namespace fw
