#pragma once
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

#include "app/clip_keeper.h"

namespace fw {

// Writes a kept clip on a worker thread: an MP4 (H.264 and AAC) through ffmpeg when it is on
// the PATH, else a folder of PNG pictures and a WAV, and says which in its status line. Files are
// numbered (clip_001.mp4, clip_002/, ...) so nothing earlier is overwritten.
class ClipWriter {
 public:
  ClipWriter() = default;
  ~ClipWriter() { wait(); }
  ClipWriter(const ClipWriter&) = delete;
  ClipWriter& operator=(const ClipWriter&) = delete;

  // False (and the status says so) while the previous clip is still being written.
  bool start(ClipSnapshot clip, std::filesystem::path folder);
  bool busy() const { return busy_; }
  // What the user is told: saving, where the clip is, or why it could not be written.
  std::string status() const;
  // The last clip written in full (a video, or a folder of pictures and sound); empty before.
  std::filesystem::path saved() const;
  // Waits for the clip being written; whether the last clip was written in full.
  bool wait();

 private:
  void setStatus(const std::string& s, const std::filesystem::path& saved = {});
  bool write(const ClipSnapshot& clip, const std::filesystem::path& folder);
  bool writeVideo(const ClipSnapshot& clip, const std::filesystem::path& file);
  bool writePictures(const ClipSnapshot& clip, const std::filesystem::path& folder);
  jthread worker_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> ok_{true};
  mutable std::mutex mutex_;
  std::string status_;
  std::filesystem::path saved_;
};

}  // namespace fw
