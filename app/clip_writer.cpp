/*
 * Turns a snapshot into files on a worker thread, so the frame loop goes on while a clip is saved.
 * start() refuses an empty clip or a second one at the same time, then hands the snapshot to
 * write(), which picks a free name and either pipes raw pictures to ffmpeg or, where that is not
 * on the path, writes PNGs and a WAV. Both ways first spread the pictures over a fixed frame rate.
 * Progress and outcome are passed back through a status line and saved path guarded by a mutex.
 */
#include "app/clip_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/external_program.h"
#include "platform/audio/wav_writer.h"

namespace fw {
namespace {

// The picture shown at each tick of the clip's frame rate: the latest kept one by then, so a
// picture missed (a slow frame) is shown longer and sound and pictures stay together.
std::vector<const ClipFrame*> framesAtRate(const ClipSnapshot& clip) {
  // The pointers refer into `clip`, which must outlive the result. Every picture returned has the
  // size of the last one kept.
  std::vector<const ClipFrame*> out;
  if (clip.frames.empty()) return out;
  const ClipFrame& last = *clip.frames.back();
  const double start = clip.frames.front()->time;
  const int ticks = std::max(1, int(std::lround(clip.seconds() * clip.fps)));
  size_t next = 0;
  const ClipFrame* shown = nullptr;
  for (int k = 0; k < ticks; ++k) {
    // Pictures taken at ticks 0, 1 and 3 come out as 0, 1, 1, 3. The small addition keeps rounding
    // from pushing a picture that falls right on a tick to the next one.
    const double t = start + k / clip.fps + 1e-6;
    while (next < clip.frames.size() && clip.frames[next]->time <= t) {
      // A frame of another size (the window was resized) cannot join this video.
      if (clip.frames[next]->width == last.width && clip.frames[next]->height == last.height)
        shown = clip.frames[next].get();
      ++next;
    }
    // Until a picture of the right size is due, as when the window was resized midway, the last
    // one stands in, so the sound still starts at the first tick.
    if (!shown) shown = &last;
    out.push_back(shown);
  }
  return out;
}

// A clip's name as the screen shows it: its folder and itself ("clips/clip_001.mp4").
std::string shortName(const std::filesystem::path& p) {
  return (p.parent_path().filename() / p.filename()).string();
}

// Reverses the keeper's conversion, with each 2x2 block sharing one U and V. White, stored as Y
// 235, gives (298 * 219 + 128) >> 8 = 255; black, stored as 16, gives 0.
Image toRgba(const ClipFrame& f) {
  Image img(f.width, f.height);
  const uint8_t* yPlane = f.yuv.data();
  const uint8_t* uPlane = yPlane + size_t(f.width) * f.height;
  const uint8_t* vPlane = uPlane + size_t(f.width / 2) * (f.height / 2);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const int c = yPlane[size_t(y) * f.width + x] - 16;
      const int d = uPlane[size_t(y / 2) * (f.width / 2) + x / 2] - 128;
      const int e = vPlane[size_t(y / 2) * (f.width / 2) + x / 2] - 128;
      uint8_t* p = img.pixel(x, y);
      p[0] = uint8_t(std::clamp((298 * c + 409 * e + 128) >> 8, 0, 255));
      p[1] = uint8_t(std::clamp((298 * c - 100 * d - 208 * e + 128) >> 8, 0, 255));
      p[2] = uint8_t(std::clamp((298 * c + 516 * d + 128) >> 8, 0, 255));
      p[3] = 255;
    }
  return img;
}

bool writeClipSound(const ClipSnapshot& clip, const std::filesystem::path& file, std::string& error) {
  WavWriter wav;
  if (!wav.open(file) || !wav.write(clip.audio) || !wav.close()) {
    error = wav.error();
    return false;
  }
  return true;
}

}  // namespace

void ClipWriter::setStatus(const std::string& s, const std::filesystem::path& saved) {
  // The frame loop and the worker both set and read these.
  std::lock_guard lock(mutex_);
  status_ = s;
  saved_ = saved;
}

std::filesystem::path ClipWriter::saved() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

std::string ClipWriter::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool ClipWriter::start(ClipSnapshot clip, std::filesystem::path folder) {
  if (busy_) {
    setStatus("Still saving the last clip…");
    return false;
  }
  if (clip.frames.empty()) {
    setStatus("Nothing to save yet");
    return false;
  }
  // The last worker is done but may still be joinable; as it is no longer busy, this hardly waits.
  if (worker_.joinable()) worker_.join();
  busy_ = true;
  // Set before the worker exists, since afterwards it could overwrite the worker's own final line.
  setStatus("Saving the last " + std::to_string(int(std::lround(clip.seconds()))) + " seconds…");
  // The worker owns its snapshot, so the keeper can go on adding and dropping pictures meanwhile.
  worker_ = jthread([this, clip = std::move(clip), folder = std::move(folder)] {
    ok_ = write(clip, folder);
    // Cleared last, so whoever sees the writer idle finds the result and the final status in
    // place.
    busy_ = false;
  });
  return true;
}

bool ClipWriter::wait() {
  if (worker_.joinable()) worker_.join();
  return ok_;
}

bool ClipWriter::write(const ClipSnapshot& clip, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    setStatus("Could not save the clip: cannot create " + folder.string() + " (" + ec.message() + ")");
    return false;
  }
  // The first number free both as a video and as a folder of pictures.
  std::filesystem::path stem;
  // With clip_001.mp4 and a folder clip_002 present, the next is clip_003, whichever form this
  // clip takes.
  for (int n = 1; n < 100000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "clip_%03d", n);
    stem = folder / name;
    if (!std::filesystem::exists(stem.string() + ".mp4", ec) && !std::filesystem::exists(stem, ec)) break;
  }
  if (onPath("ffmpeg")) return writeVideo(clip, stem.string() + ".mp4");
  return writePictures(clip, stem);
}

bool ClipWriter::writeVideo(const ClipSnapshot& clip, const std::filesystem::path& file) {
  const std::vector<const ClipFrame*> frames = framesAtRate(clip);
  // There is at least one picture, because start() turns empty clips away; its size holds for the
  // whole stream.
  const ClipFrame& first = *frames.front();
  const std::string sound = file.string() + ".wav", log = file.string() + ".log";
  std::string error;
  const bool withSound = !clip.audio.empty();
  if (withSound && !writeClipSound(clip, sound, error)) {
    setStatus("Could not save the clip: " + error);
    return false;
  }
  // Raw video carries no header, so the pixel format, size and rate must be given before the input
  // they describe.
  std::vector<std::string> args = {"ffmpeg", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
                                   std::to_string(first.width) + "x" + std::to_string(first.height), "-framerate",
                                   std::to_string(clip.fps), "-i", "pipe:0"};
  if (withSound) args.insert(args.end(), {"-i", pathArgument(sound)});
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
  if (withSound) args.insert(args.end(), {"-c:a", "aac", "-b:a", "160k"});
  args.insert(args.end(), {"-movflags", "+faststart", pathArgument(file)});
  ExternalProgram ffmpeg;
  bool ok = ffmpeg.start(args, log, true);
  // Stops at the first failed write, as when ffmpeg has ended early.
  for (size_t i = 0; ok && i < frames.size(); ++i) ok = ffmpeg.write(frames[i]->yuv.data(), frames[i]->yuv.size());
  // finish() stands first so that it runs even after a failed write.
  ok = ffmpeg.finish() && ok;
  std::error_code ec;
  // The WAV is only an input to ffmpeg and goes whether or not the video succeeded.
  std::filesystem::remove(sound, ec);
  // A partial video is removed, but the log stays, because the status points to it.
  if (!ok) {
    std::filesystem::remove(file, ec);
    setStatus("Could not save the clip: ffmpeg failed (its messages are in " + log + ")");
    return false;
  }
  std::filesystem::remove(log, ec);
  setStatus("Clip saved: " + shortName(file), file);
  return true;
}

bool ClipWriter::writePictures(const ClipSnapshot& clip, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::vector<const ClipFrame*> frames = framesAtRate(clip);
  // Repeated pictures are written again, so the number gives the time: at 30 fps, frame_00030.png
  // is one second in.
  for (size_t i = 0; i < frames.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05zu.png", i);
    if (!writePng((folder / name).string(), toRgba(*frames[i]))) {
      setStatus("Could not save the clip: cannot write " + (folder / name).string());
      return false;
    }
  }
  std::string error;
  if (!clip.audio.empty() && !writeClipSound(clip, folder / "audio.wav", error)) {
    setStatus("Could not save the clip: " + error);
    return false;
  }
  // Passing the folder makes saved() non-empty, which marks the clip as written and adds its full
  // path to the log.
  setStatus("No ffmpeg, so no video: " + std::to_string(frames.size()) + " pictures and a WAV in " +
                shortName(folder) + "/",
            folder);
  return true;
}

}  // namespace fw
