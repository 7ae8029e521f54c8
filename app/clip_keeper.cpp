/*
 * Holds a sliding window of pictures and sound. The frame loop queues RGBA pictures; a worker
 * converts them to YUV outside the lock, stores them and drops those that are too old. Sound goes
 * straight into a ring that the worker does not touch, so addAudio() and snapshot() take no lock
 * for it and must run on the same thread. snapshot() waits for the worker to catch up, then cuts
 * the sound to start with the first picture.
 */
#include "app/clip_keeper.h"

#include <algorithm>
#include <cmath>

namespace fw {
namespace {
constexpr int kSampleRate = 48000;

// BT.601 studio range, which players assume for untagged video.
std::vector<uint8_t> toYuv420(const Image& img) {
  const int w = img.width, h = img.height;
  // Sides must be even for the planes to fill the buffer: 640x360 gives 230400 bytes of Y and
  // 57600 each of U and V, 345600 in all.
  std::vector<uint8_t> out(size_t(w) * h * 3 / 2);
  uint8_t* yPlane = out.data();
  uint8_t* uPlane = yPlane + size_t(w) * h;
  uint8_t* vPlane = uPlane + size_t(w / 2) * (h / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = img.pixel(x, y);
      yPlane[size_t(y) * w + x] = uint8_t(std::clamp((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) / 256 + 16, 0, 255));
    }
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint8_t* p = img.pixel(2 * x + dx, 2 * y + dy);
          r += p[0];
          g += p[1];
          b += p[2];
        }
      r /= 4;
      g /= 4;
      b /= 4;
      // The weights of each chroma sum to zero, so any grey gives 128.
      uPlane[size_t(y) * (w / 2) + x] = uint8_t(std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255));
      vPlane[size_t(y) * (w / 2) + x] = uint8_t(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255));
    }
  return out;
}
}  // namespace

double ClipSnapshot::seconds() const {
  if (frames.empty()) return 0.0;
  // The last picture also lasts one tick: pictures from 0 to 9.967 s at 30 fps make 10 s.
  return std::max(double(audio.size() / 2) / kSampleRate, frames.back()->time - frames.front()->time + 1.0 / fps);
}

ClipKeeper::ClipKeeper(double seconds, double fps)
    : seconds_(seconds), fps_(fps), audioRing_(size_t(seconds * kSampleRate) * 2, 0.0f) {
  worker_ = jthread([this](stop_token stop) { convertLoop(stop); });
}

ClipKeeper::~ClipKeeper() {
  {
    // Taken so that the stop cannot fall between the worker's check and its sleep, where the
    // wake-up would be lost.
    std::lock_guard lock(mutex_);
    worker_.request_stop();
  }
  wake_.notify_all();
}

void ClipKeeper::clipSize(int screenWidth, int screenHeight, int& width, int& height) {
  // Never enlarges: 1920x1080 is scaled by 1/3 to 640x360, while 320x240 keeps its size.
  const double scale = std::min(1.0, 360.0 / std::max(1, std::min(screenWidth, screenHeight)));
  width = std::max(2, int(std::lround(screenWidth * scale / 2.0)) * 2);
  height = std::max(2, int(std::lround(screenHeight * scale / 2.0)) * 2);
}

void ClipKeeper::frameTaken(double t) {
  // Steps from the due time, not from `t`, so small delays do not add up and lower the rate.
  nextFrameTime_ += 1.0 / fps_;
  // After a long frame the next picture is due at once, not a backlog of them.
  if (nextFrameTime_ < t) nextFrameTime_ = t + 1.0 / fps_;
}

void ClipKeeper::addFrame(double time, uint64_t audioFrame, Image rgba) {
  {
    std::lock_guard lock(mutex_);
    toConvert_.push_back({time, audioFrame, std::move(rgba)});
  }
  wake_.notify_one();
}

void ClipKeeper::addAudio(const std::vector<float>& stereo) {
  const size_t ring = audioRing_.size();
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    // The running count picks the slot: with 480000 frames in the ring, frame 480001 overwrites
    // slot 1.
    const size_t at = size_t(audioFrames_ % (ring / 2)) * 2;
    audioRing_[at] = stereo[i];
    audioRing_[at + 1] = stereo[i + 1];
    ++audioFrames_;
  }
}

void ClipKeeper::convertLoop(stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop.stop_requested() || !toConvert_.empty(); });
    if (stop.stop_requested()) break;
    Pending p = std::move(toConvert_.front());
    toConvert_.pop_front();
    // Set before unlocking; otherwise snapshot() could find the queue empty and miss the picture
    // in hand.
    converting_ = true;
    lock.unlock();
    auto frame = std::make_shared<ClipFrame>();
    frame->time = p.time;
    frame->audioFrame = p.audioFrame;
    frame->width = p.rgba.width & ~1;
    frame->height = p.rgba.height & ~1;
    if (frame->width != p.rgba.width || frame->height != p.rgba.height)
      p.rgba = resizeImage(p.rgba, frame->width, frame->height);
    frame->yuv = toYuv420(p.rgba);
    lock.lock();
    converting_ = false;
    frames_.push_back(std::move(frame));
    // The half-tick margin keeps the count steady: at 10 s and 30 fps, a newest picture at 10.0
    // drops the one at 0.0 and keeps 0.033, leaving 300.
    while (!frames_.empty() && frames_.front()->time < frames_.back()->time - seconds_ + 0.5 / fps_)
      frames_.pop_front();
    idle_.notify_all();
  }
}

ClipSnapshot ClipKeeper::snapshot() {
  ClipSnapshot snap;
  snap.fps = fps_;
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return toConvert_.empty() && !converting_; });
    // Copies pointers, not pixels; the snapshot keeps its pictures alive after the worker drops
    // them.
    snap.frames.assign(frames_.begin(), frames_.end());
  }
  if (snap.frames.empty()) return snap;
  // The sound from the first kept picture on, as far as the ring still holds it.
  const uint64_t ringFrames = audioRing_.size() / 2;
  const uint64_t oldest = audioFrames_ > ringFrames ? audioFrames_ - ringFrames : 0;
  // After 500000 frames in a ring of 480000, the oldest held is 20000, so a picture at 15000
  // starts its sound there.
  const uint64_t from = std::clamp<uint64_t>(snap.frames.front()->audioFrame, oldest, audioFrames_);
  snap.audio.reserve(size_t(audioFrames_ - from) * 2);
  for (uint64_t f = from; f < audioFrames_; ++f) {
    const size_t at = size_t(f % ringFrames) * 2;
    snap.audio.push_back(audioRing_[at]);
    snap.audio.push_back(audioRing_[at + 1]);
  }
  return snap;
}

}  // namespace fw
