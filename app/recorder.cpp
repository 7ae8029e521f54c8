/*
 * Turns the frames and sound of a run into files in one output folder. open() readies the folder
 * and the sound file, the add and screenshot calls write as the run goes, and finish() closes the
 * sound and has ffmpeg join it with the numbered PNGs. dir_ doubles as the open flag: open() sets
 * it once everything has worked and finish() clears it. After open(), failures are not returned
 * but kept in error_, so the caller has to look at failed().
 */
#include "app/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/external_program.h"

namespace fw {
namespace {
// The recorder's own frame files: frame_ and five digits.
bool isFrameFile(const std::filesystem::path& p) {
  const std::string n = p.filename().string();
  // 6 characters of prefix, 5 digits and 4 of extension make 15: frame_00042.png passes,
  // frame_0042.png does not. The length test comes first, so the digit range below stays inside
  // the name.
  if (n.size() != 15 || n.rfind("frame_", 0) != 0 || p.extension() != ".png") return false;
  return std::all_of(n.begin() + 6, n.begin() + 11, [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

void Recorder::fail(const std::string& message) {
  // Keeps the first message; a later failure may only follow from it.
  if (error_.empty()) error_ = message;
}

bool Recorder::open(const std::filesystem::path& dir, double captureFps, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir / "frames", ec);
  if (ec) {
    error = "cannot create " + (dir / "frames").string() + ": " + ec.message();
    return false;
  }
  // Frames of an earlier run would run on into this run's video; anything else is left alone.
  for (const auto& old : std::filesystem::directory_iterator(dir / "frames", ec)) {
    if (!isFrameFile(old.path()) || !old.is_regular_file()) continue;
    if (!std::filesystem::remove(old.path(), ec) || ec) {
      error = "cannot remove the earlier frame " + old.path().string() + ": " + ec.message();
      return false;
    }
  }
  // When the folder cannot be listed the loop has no passes, so the error is still in ec here.
  if (ec) {
    error = "cannot list " + (dir / "frames").string() + ": " + ec.message();
    return false;
  }
  if (!wav_.open(dir / "audio.wav")) {
    error = wav_.error();
    return false;
  }
  dir_ = dir;
  captureFps_ = captureFps;
  error_.clear();
  return true;
}

void Recorder::addFrame(const Image& frame) {
  char name[32];
  // Counts from 0 without gaps, as the ffmpeg input pattern in finish() expects.
  std::snprintf(name, sizeof name, "frame_%05d.png", frames_++);
  const std::filesystem::path file = dir_ / "frames" / name;
  // Cleared so that a reason left by some earlier call is not reported for this write.
  errno = 0;
  if (!writePng(file.string(), frame)) fail("cannot write " + file.string() + (errno ? std::string(": ") + std::strerror(errno) : ""));
  frameWidth_ = frame.width;
  frameHeight_ = frame.height;
  sheet_.add(frame);
  // Steps from the last due time, not from the frame's own, so lateness does not add up: at 10 fps
  // frames are due at 0, 0.1, 0.2.
  nextFrameTime_ += 1.0 / captureFps_;
}

void Recorder::screenshot(const std::string& name, const Image& frame) {
  const std::filesystem::path file = dir_ / (name + ".png");
  errno = 0;
  if (!writePng(file.string(), frame)) fail("cannot write " + file.string() + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

void Recorder::addAudio(const std::vector<float>& interleavedStereo) {
  if (wav_.isOpen() && !wav_.write(interleavedStereo)) fail(wav_.error());
}

std::string Recorder::finish() {
  if (!isOpen()) return {};
  std::string summary = std::to_string(frames_) + " frames";
  if (sheet_.frameCount() > 0) {
    const std::filesystem::path contact = dir_ / "contact.png";
    errno = 0;
    if (sheet_.write(contact.string()))
      summary += ", contact.png";
    else
      fail("cannot write " + contact.string() + (errno ? std::string(": ") + std::strerror(errno) : ""));
  }
  const double seconds = double(wav_.framesWritten()) / 48000.0;
  // Closed before ffmpeg reads it. Adding 0.5 rounds the length: 10.6 s is shown as 11.
  if (wav_.close())
    summary += ", audio.wav (" + std::to_string(int(seconds + 0.5)) + " s)";
  else
    fail(wav_.error());
  // A missing ffmpeg is no failure: the PNGs and the sound remain.
  if (frames_ > 0 && !failed() && onPath("ffmpeg")) {
    // H.264 in 4:2:0 needs an even width and height: an odd frame gets one black row or column.
    const std::string log = (dir_ / "ffmpeg.log").string();
    const bool ok = runProgram({"ffmpeg", "-y", "-framerate", std::to_string(captureFps_), "-i",
                                pathArgument(dir_ / "frames" / "frame_%05d.png"), "-i", pathArgument(dir_ / "audio.wav"),
                                "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                "-c:a", "aac", "-shortest", pathArgument(dir_ / "video.mp4")},
                               log);
    if (ok) {
      summary += ", video.mp4";
      std::error_code ec;
      // The log is kept only when ffmpeg fails, as the error message points to it.
      std::filesystem::remove(log, ec);
    } else {
      fail("ffmpeg could not make " + (dir_ / "video.mp4").string() + " (" + std::to_string(frameWidth_) + "x" +
           std::to_string(frameHeight_) + " frames); its messages are in " + log);
    }
  }
  dir_.clear();
  return summary;
}

}  // namespace fw
