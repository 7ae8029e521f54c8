/*
 * Turns measured frame times into one of six quality levels and moves the knobs towards that
 * level's values. Each frame enters a ring and advances the timers, then the window's mean may
 * shift the level by one, and last the knobs glide a step. A shift empties the window, so old
 * frames never judge the new level. Pinning or switching on or off sets the knobs at once instead.
 */
#include "platform/core/adaptive_quality.h"

#include <algorithm>
#include <cmath>

namespace fw {
namespace {

// Particle budget falls first (to its floor), then the resolution, then bloom; each level saves
// a similar share of a heavy frame's time (bench/quality_levels.sh).
constexpr QualityKnobs kLevelKnobs[AdaptiveQuality::kLevels] = {
    {1.0f, 1.0f, 1.0f},   {0.75f, 1.0f, 1.0f},  {0.45f, 1.0f, 1.0f},
    {0.45f, 0.85f, 1.0f}, {0.45f, 0.7f, 1.0f}, {0.45f, 0.7f, 0.0f},
};
// A hitch (a scene load, the window being dragged) counts as this many target frames at most.
constexpr double kLongestFrameInTargets = 4.0;

// The min and max stop at the goal exactly, so a finished glide compares equal to it.
float towards(float value, float goal, float step) {
  return value < goal ? std::min(goal, value + step) : std::max(goal, value - step);
}

}  // namespace

AdaptiveQuality::AdaptiveQuality() : AdaptiveQuality(Settings{}) {}

AdaptiveQuality::AdaptiveQuality(Settings settings) : settings_(settings), raiseAfter_(settings.raiseAfter) {}

QualityKnobs AdaptiveQuality::levelKnobs(int level) { return kLevelKnobs[std::clamp(level, 0, kLevels - 1)]; }

double AdaptiveQuality::meanFrameSeconds() const { return count_ > 0 ? windowSum_ / double(count_) : 0.0; }

void AdaptiveQuality::clearWindow() {
  first_ = count_ = 0;
  windowSum_ = 0.0;
  sinceChange_ = 0.0;
  held_ = 0.0;
}

void AdaptiveQuality::setLevel(int level) {
  if (level > level_) {
    // A higher number is lower quality, so this branch undoes a recent raise. With the defaults,
    // repeated undoing stretches the wait from 1 s to 2, 4, 8 and at most 16 s.
    if (sinceRaise_ < settings_.undoneWithin) raiseAfter_ = std::min(raiseAfter_ * 2.0, settings_.maxRaiseAfter);
    sinceLowering_ = 0.0;
  } else {
    sinceRaise_ = 0.0;
  }
  level_ = level;
  changed_ = true;
  clearWindow();
}

void AdaptiveQuality::pin(int level) {
  level_ = std::clamp(level, 0, kLevels - 1);
  knobs_ = levelKnobs(level_);
  scaleGlide_ = knobs_.renderScale;
  pinned_ = true;
  clearWindow();
}

void AdaptiveQuality::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  level_ = 0;
  knobs_ = levelKnobs(0);
  scaleGlide_ = knobs_.renderScale;
  pinned_ = false;
  raiseAfter_ = settings_.raiseAfter;
  // Large enough that the first lowering isn't taken for an undone raise.
  sinceRaise_ = 1e9;
  sinceLowering_ = 0.0;
  clearWindow();
}

void AdaptiveQuality::addFrame(double seconds) {
  if (!active_) return;
  const Settings& s = settings_;
  const double frame = std::clamp(seconds, 0.0, s.targetSeconds * kLongestFrameInTargets);
  changed_ = false;
  if (count_ == kMaxFrames) {
    windowSum_ -= frames_[first_];
    first_ = (first_ + 1) % kMaxFrames;
    --count_;
  }
  frames_[(first_ + count_) % kMaxFrames] = float(frame);
  ++count_;
  windowSum_ += frame;
  // Drops the oldest frame only while the rest still fill the window: at 0.1 s a frame and a 0.5 s
  // window, about five stay.
  while (count_ > 1 && windowSum_ - frames_[first_] >= s.windowSeconds) {
    windowSum_ -= frames_[first_];
    first_ = (first_ + 1) % kMaxFrames;
    --count_;
  }
  sinceChange_ += frame;
  sinceRaise_ += frame;
  sinceLowering_ += frame;
  if (sinceLowering_ >= s.calmAfter) raiseAfter_ = s.raiseAfter;

  // The hold runs from the change; a full window over the raise mark starts it again.
  if (pinned_) {
    return;
  } else if (sinceChange_ < s.windowSeconds) {
    // Filling the window counts towards the hold, so by default a raise can come 1 s after a
    // change, not 1.5 s.
    held_ += frame;
  } else {
    const double mean = meanFrameSeconds();
    if (mean > s.targetSeconds * s.lowerAbove) {
      held_ = 0.0;
      if (level_ < kLevels - 1) setLevel(level_ + 1);
    } else if (mean <= s.targetSeconds * s.raiseAtMost) {
      held_ += frame;
      if (held_ >= raiseAfter_ && level_ > 0) setLevel(level_ - 1);
    } else {
      // Between the marks, 17.5 to 20.8 ms by default, the level stays and the hold restarts.
      held_ = 0.0;
    }
  }

  const QualityKnobs goal = levelKnobs(level_);
  knobs_.particleBudget = towards(knobs_.particleBudget, goal.particleBudget, s.budgetPerSecond * float(frame));
  knobs_.bloom = towards(knobs_.bloom, goal.bloom, s.bloomPerSecond * float(frame));
  scaleGlide_ = towards(scaleGlide_, goal.renderScale, s.scalePerSecond * float(frame));
  // Rounded to the nearest step, but never past the goal.
  const float stepped = std::round(scaleGlide_ / s.scaleStep) * s.scaleStep;
  // With a step of 0.1 and a goal of 0.85, a glide at 0.84 rounds to 0.8 on the way up, while 0.86
  // on the way up would round to 0.9 and is held at 0.85.
  knobs_.renderScale = scaleGlide_ == goal.renderScale ? goal.renderScale
                       : scaleGlide_ > goal.renderScale ? std::max(stepped, goal.renderScale)
                                                        : std::min(stepped, goal.renderScale);
}

}  // namespace fw
