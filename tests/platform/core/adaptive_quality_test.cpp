// The quality controller driven by made-up frame times: how the level moves under load, after
// it, under noise and at the edge of a level, and that its knobs never jump.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/adaptive_quality.h"

namespace fw {
namespace {

constexpr double kTarget = 1.0 / 60.0;

// Frame time as a function of the level in force and the time so far (seconds).
using FrameTime = std::function<double(int level, double t)>;

struct QualityRun {
  std::vector<int> levels;  // the level after each change, in order
  std::vector<double> changedAt;
  int finalLevel = 0;
  QualityKnobs finalKnobs;
  float largestBudgetStep = 0.0f, largestBloomStep = 0.0f, largestScaleStep = 0.0f;
  float lowestScale = 1.0f;
};

QualityRun drive(AdaptiveQuality& q, const FrameTime& frame, double seconds) {
  QualityRun r;
  QualityKnobs last = q.knobs();
  for (double t = 0.0; t < seconds;) {
    const double dt = frame(q.level(), t);
    q.addFrame(dt);
    t += dt;
    if (q.changed()) {
      r.levels.push_back(q.level());
      r.changedAt.push_back(t);
    }
    r.largestBudgetStep = std::max(r.largestBudgetStep, std::abs(q.knobs().particleBudget - last.particleBudget));
    r.largestBloomStep = std::max(r.largestBloomStep, std::abs(q.knobs().bloom - last.bloom));
    r.largestScaleStep = std::max(r.largestScaleStep, std::abs(q.knobs().renderScale - last.renderScale));
    r.lowestScale = std::min(r.lowestScale, q.knobs().renderScale);
    last = q.knobs();
  }
  r.finalLevel = q.level();
  r.finalKnobs = q.knobs();
  return r;
}

TEST(AdaptiveQuality, LevelsFollowTheLoad) {
  const int floor = AdaptiveQuality::kLevels - 1;
  struct Case {
    const char* name;
    FrameTime frame;
    double seconds;
    int finalLevel;
    int mostRaises;  // tries upwards that the load takes back, with the delay doubling each time
  };
  const Case cases[] = {
      {"frames on target stay at full quality", [](int, double) { return kTarget; }, 60.0, 0, 0},
      {"light frames stay at full quality", [](int, double) { return kTarget * 0.3; }, 60.0, 0, 0},
      {"steady slow frames go down to the floor and no further", [](int, double) { return kTarget * 3.0; }, 60.0,
       floor, 0},
      {"noise around the target moves nothing",
       [](int, double t) { return kTarget * (int(t * 60.0) % 2 ? 0.8 : 1.4); }, 60.0, 0, 0},
      {"one long hitch a second moves nothing",
       [](int, double t) { return std::fmod(t, 1.0) < kTarget ? 0.5 : kTarget; }, 60.0, 0, 0},
      {"a load that only the floor carries settles there",
       [floor](int level, double) { return level == floor ? kTarget : kTarget * 1.6; }, 60.0, floor, 6},
      {"a load two levels down settles there",
       [](int level, double) { return kTarget * (level >= 2 ? 0.95 : 1.5); }, 60.0, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdaptiveQuality q;
    const QualityRun r = drive(q, c.frame, c.seconds);
    EXPECT_EQ(r.finalLevel, c.finalLevel);
    int raises = 0, previous = 0;
    for (int level : r.levels) {
      EXPECT_GE(level, 0);
      EXPECT_LE(level, floor);
      EXPECT_EQ(std::abs(level - previous), 1) << "one level at a time";
      raises += level < previous;
      previous = level;
    }
    EXPECT_LE(raises, c.mostRaises);
  }
}

TEST(AdaptiveQuality, StepsDownInOrderAndBackUpOnceTheLoadEnds) {
  AdaptiveQuality q;
  const double loadEnds = 10.0;
  const QualityRun r = drive(q, [&](int, double t) { return t < loadEnds ? kTarget * 3.0 : kTarget * 0.5; }, 40.0);
  const int floor = AdaptiveQuality::kLevels - 1;
  std::vector<int> expected;
  for (int l = 1; l <= floor; ++l) expected.push_back(l);
  for (int l = floor - 1; l >= 0; --l) expected.push_back(l);
  EXPECT_EQ(r.levels, expected);
  // Down within a decision window each; up only after the hold.
  ASSERT_EQ(r.changedAt.size(), expected.size());
  EXPECT_LT(r.changedAt[size_t(floor - 1)], loadEnds);
  for (size_t i = size_t(floor); i < r.changedAt.size(); ++i)
    EXPECT_GE(r.changedAt[i] - r.changedAt[i - 1], q.settings().raiseAfter - 1e-9);
  EXPECT_EQ(r.finalKnobs, AdaptiveQuality::levelKnobs(0));

  // The knobs give up particles first, then resolution, then bloom.
  for (int l = 1; l < AdaptiveQuality::kLevels; ++l) {
    const QualityKnobs a = AdaptiveQuality::levelKnobs(l - 1), b = AdaptiveQuality::levelKnobs(l);
    EXPECT_TRUE(b.particleBudget <= a.particleBudget && b.renderScale <= a.renderScale && b.bloom <= a.bloom);
    EXPECT_FALSE(a == b) << "level " << l << " gives nothing up";
    if (b.renderScale < a.renderScale) {
      EXPECT_EQ(a.particleBudget, AdaptiveQuality::levelKnobs(floor).particleBudget);
    }
    if (b.bloom < a.bloom) {
      EXPECT_EQ(a.renderScale, AdaptiveQuality::levelKnobs(floor).renderScale);
    }
  }
  EXPECT_GT(AdaptiveQuality::levelKnobs(floor).particleBudget, 0.0f);
  EXPECT_GT(AdaptiveQuality::levelKnobs(floor).renderScale, 0.5f);
}

TEST(AdaptiveQuality, APinnedLevelStaysWhateverTheFramesTake) {
  for (int level : {0, 2, AdaptiveQuality::kLevels - 1}) {
    AdaptiveQuality q;
    q.pin(level);
    EXPECT_EQ(q.knobs(), AdaptiveQuality::levelKnobs(level)) << "at once";
    const QualityRun r = drive(q, [](int, double t) { return kTarget * (t < 10.0 ? 3.0 : 0.2); }, 20.0);
    EXPECT_TRUE(r.levels.empty());
    EXPECT_EQ(r.finalLevel, level);
    EXPECT_EQ(r.finalKnobs, AdaptiveQuality::levelKnobs(level));
  }
}

// Switched off under load it goes back to full quality at once and stays there; switched on
// again it judges afresh from full quality, and drops as quickly as the first time.
TEST(AdaptiveQuality, SwitchedOffItKeepsFullQuality) {
  AdaptiveQuality q;
  const auto slow = [](int, double) { return kTarget * 3.0; };
  const QualityRun loaded = drive(q, slow, 10.0);
  ASSERT_EQ(loaded.finalLevel, AdaptiveQuality::kLevels - 1);
  q.setActive(false);
  EXPECT_FALSE(q.active());
  EXPECT_EQ(q.level(), 0);
  EXPECT_EQ(q.knobs(), AdaptiveQuality::levelKnobs(0)) << "at once";
  const QualityRun off = drive(q, slow, 10.0);
  EXPECT_TRUE(off.levels.empty());
  EXPECT_EQ(off.finalKnobs, AdaptiveQuality::levelKnobs(0));

  q.setActive(true);
  const QualityRun again = drive(q, slow, 10.0);
  ASSERT_FALSE(again.levels.empty());
  EXPECT_EQ(again.levels.front(), 1);
  EXPECT_EQ(again.changedAt.front(), loaded.changedAt.front());
  EXPECT_EQ(again.finalLevel, AdaptiveQuality::kLevels - 1);

  // A pinned level is let go by switching off.
  q.pin(3);
  q.setActive(false);
  EXPECT_FALSE(q.pinned());
  EXPECT_EQ(q.knobs(), AdaptiveQuality::levelKnobs(0));
}

TEST(AdaptiveQuality, KnobsGlideInsteadOfJumping) {
  AdaptiveQuality q;
  const QualityRun r = drive(q, [](int, double t) { return t < 8.0 ? kTarget * 3.0 : kTarget * 0.5; }, 30.0);
  const AdaptiveQuality::Settings& s = q.settings();
  // The longest frame counted is four target frames.
  EXPECT_LE(r.largestBudgetStep, s.budgetPerSecond * float(kTarget * 4.0) + 1e-6f);
  EXPECT_LE(r.largestBloomStep, s.bloomPerSecond * float(kTarget * 4.0) + 1e-6f);
  EXPECT_GT(r.largestBloomStep, 0.0f);
  // The resolution goes by steps, all the way to the floor's and back.
  EXPECT_LE(r.largestScaleStep, s.scaleStep + 1e-6f);
  EXPECT_GT(r.largestScaleStep, 0.0f);
  EXPECT_FLOAT_EQ(r.lowestScale, AdaptiveQuality::levelKnobs(AdaptiveQuality::kLevels - 1).renderScale);
  EXPECT_EQ(r.finalKnobs, AdaptiveQuality::levelKnobs(0));
}

TEST(AdaptiveQuality, ARaiseThatIsTakenBackWaitsLongerEachTime) {
  // Full quality is just too slow, one level down has room: the controller probes upwards,
  // but ever more rarely.
  AdaptiveQuality q;
  const QualityRun r = drive(q, [](int level, double) { return kTarget * (level == 0 ? 1.4 : 0.8); }, 60.0);
  std::vector<double> raisesAt;
  for (size_t i = 0; i < r.levels.size(); ++i)
    if (r.levels[i] == 0) raisesAt.push_back(r.changedAt[i]);
  ASSERT_GE(raisesAt.size(), 3u);
  EXPECT_LE(raisesAt.size(), 7u);
  for (size_t i = 2; i < raisesAt.size(); ++i)
    EXPECT_GT(raisesAt[i] - raisesAt[i - 1], raisesAt[i - 1] - raisesAt[i - 2]);
  EXPECT_GT(q.raiseAfter(), q.settings().raiseAfter);
}

}  // namespace
}  // namespace fw
