#pragma once
#include <filesystem>
#include <string>

#include "platform/audio/wav_writer.h"
#include "platform/render/contact_sheet.h"
#include "platform/render/image.h"

namespace fw {

// What a headless run writes to its output folder: PNG frames at a chosen rate, named
// screenshots, audio.wav, contact.png and, when ffmpeg is on the PATH, video.mp4 with sound.
class Recorder {
 public:
  bool open(const std::filesystem::path& dir, double captureFps, std::string& error);
  bool isOpen() const { return !dir_.empty(); }
  // Whether the frame at running time `t` is one to keep.
  bool wantsFrame(double t) const { return isOpen() && t + 1e-9 >= nextFrameTime_; }
  void addFrame(const Image& frame);
  void screenshot(const std::string& name, const Image& frame);
  void addAudio(const std::vector<float>& interleavedStereo);
  // Writes contact.png, closes audio.wav and makes the video. Returns a summary line.
  std::string finish();

 private:
  std::filesystem::path dir_;
  double captureFps_ = 10.0;
  double nextFrameTime_ = 0.0;
  int frames_ = 0;
  ContactSheet sheet_;
  WavWriter wav_;
};

}  // namespace fw
