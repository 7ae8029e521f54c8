#pragma once
// Keeps frames near a target time by trading picture quality for speed, one level at a time:
// fewer particle births first, then a smaller scene resolution, then no bloom; and back up
// when frames have room again. It only sees measured frame times and gives the knobs of its
// level; the caller applies them.
//
// Decisions are made on the mean frame time of a window that holds only frames drawn since
// the last change, so a change is judged by its own effect and a single slow frame moves
// nothing. Down is quick (a window over target), up is slow (a hold at or under target), and
// a raise that has to be taken back soon makes the next raise wait twice as long, so a load
// at the edge of a level settles instead of swinging. Particle budget and bloom glide to
// their new values; the resolution changes in small steps.
#include <array>
#include <cstddef>

namespace fw {

struct QualityKnobs {
  float particleBudget = 1.0f;  // share of particle births kept (small sparks and smoke go first)
  float renderScale = 1.0f;     // scene resolution relative to the screen
  float bloom = 1.0f;           // bloom strength relative to full
  bool operator==(const QualityKnobs&) const = default;
};

class AdaptiveQuality {
 public:
  struct Settings {
    double targetSeconds = 1.0 / 60.0;
    double windowSeconds = 0.5;  // frames averaged for one decision
    double lowerAbove = 1.25;    // a mean over target x this: one level down
    double raiseAtMost = 1.05;   // a mean at most target x this, held, one level up
    double raiseAfter = 1.0;     // seconds held before a level up
    double maxRaiseAfter = 16.0;
    double undoneWithin = 5.0;   // a lowering this soon after a raise counts as undoing it
    double calmAfter = 30.0;     // seconds without a lowering that reset the raise delay
    float budgetPerSecond = 0.5f;
    float bloomPerSecond = 2.0f;
    // The resolution moves in steps of scaleStep (each one remakes the scene's render targets),
    // scalePerSecond fast: a change of level is done in under half a decision window.
    float scaleStep = 0.05f;
    float scalePerSecond = 0.5f;
  };
  static constexpr int kLevels = 6;  // 0: full quality; kLevels - 1: the floor

  AdaptiveQuality();
  explicit AdaptiveQuality(Settings settings);

  // Keeps a level from now on, whatever the frames take (0: full quality), with its knobs at
  // once: for comparing levels side by side.
  void pin(int level);
  bool pinned() const { return pinned_; }

  // Switched off (the user's "full quality" setting) it keeps full quality whatever the frames
  // take, at once; switched on again it starts from full quality with a fresh judgement.
  void setActive(bool active);
  bool active() const { return active_; }

  // One frame of `seconds` (what it took); moves the level and the knobs.
  void addFrame(double seconds);

  int level() const { return level_; }
  // Full quality counts highest: what a readout shows.
  int shownLevel() const { return kLevels - 1 - level_; }
  const QualityKnobs& knobs() const { return knobs_; }
  static QualityKnobs levelKnobs(int level);
  // Mean of the frames since the last change (0 before the first).
  double meanFrameSeconds() const;
  // True right after the frame that changed the level.
  bool changed() const { return changed_; }
  const Settings& settings() const { return settings_; }
  double raiseAfter() const { return raiseAfter_; }

 private:
  void setLevel(int level);
  void clearWindow();

  Settings settings_;
  int level_ = 0;
  QualityKnobs knobs_;
  bool changed_ = false;
  bool pinned_ = false;
  bool active_ = true;
  // Frame times since the last change, as a ring covering the window.
  static constexpr size_t kMaxFrames = 1024;
  std::array<float, kMaxFrames> frames_{};
  size_t first_ = 0, count_ = 0;
  double windowSum_ = 0.0;
  double sinceChange_ = 0.0;
  double held_ = 0.0;              // seconds the mean has been at or under the raise mark
  double sinceRaise_ = 1e9;        // seconds since the last level up
  double sinceLowering_ = 0.0;
  double raiseAfter_ = 0.0;
  float scaleGlide_ = 1.0f;  // the resolution on its way, before it is rounded to a step
};

}  // namespace fw
