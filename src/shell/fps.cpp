#include "shell/fps.h"

#include <string>

#include "platform/core/adaptive_quality.h"
#include "platform/scene/world.h"

namespace fw {
namespace {
constexpr double kWindowSeconds = 1.0;
}

void FPS::reflect(TypeBuilder<FPS>& t) {
  t.base<Component>();
  t.field("text", &FPS::text);
  t.field("avgFrameRate", &FPS::avgFrameRate);
}

void FPS::update() {
  // Real frames, whatever the game speed, and as long as they really took: a step of the game
  // is cut short after a stall, the readout is not.
  const float frame = float(world().clock().frameSeconds());
  if (frame > 0.0f) {
    if (count_ == kMaxFrames) {
      windowSeconds_ -= frames_[first_];
      first_ = (first_ + 1) % kMaxFrames;
      --count_;
    }
    frames_[(first_ + count_) % kMaxFrames] = frame;
    ++count_;
    windowSeconds_ += frame;
    // Keep just enough of the newest frames to cover the window.
    while (count_ > 1 && windowSeconds_ - frames_[first_] >= kWindowSeconds - 1e-6) {
      windowSeconds_ -= frames_[first_];
      first_ = (first_ + 1) % kMaxFrames;
      --count_;
    }
    // A little slack keeps float noise in the frame times from showing 59 for 60.
    avgFrameRate = int(double(count_) / windowSeconds_ + 1e-3);
  }
  if (UiText* label = text.get()) {
    label->text = std::to_string(avgFrameRate) + " FPS";
    // Under adaptive quality, its level too (the highest is full quality).
    if (const AdaptiveQuality* quality = world().service<AdaptiveQuality>(); quality && quality->active())
      label->text += "  Q" + std::to_string(quality->shownLevel());
  }
}

}  // namespace fw
