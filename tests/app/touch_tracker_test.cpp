/*
 * Feeds down, move and up calls to a TouchTracker and checks that a frame() call reports what
 * changed since the one before, with one phase for each touch.
 */
#include <gtest/gtest.h>

#include "app/touch_tracker.h"

namespace fw {
namespace {

TEST(TouchTracker, PhasesAndMovementPerFrame) {
  TouchTracker t;
  t.down(0, {10, 10});
  auto f = t.frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].phase, TouchPhase::Began);
  EXPECT_EQ(t.frame()[0].phase, TouchPhase::Stationary);
  // Two moves within one frame add up: from (10, 10) to (20, 14) is a delta of (10, 4).
  t.move(0, {15, 10});
  t.move(0, {20, 14});
  f = t.frame();
  EXPECT_EQ(f[0].phase, TouchPhase::Moved);
  EXPECT_EQ(f[0].deltaPosition, glm::vec2(10, 4));
  t.up(0, {20, 14});
  f = t.frame();
  EXPECT_EQ(f[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(t.frame().empty());
}

TEST(TouchTracker, AQuickTapStillBeginsBeforeItEnds) {
  TouchTracker t;
  t.down(3, {5, 5});
  t.up(3, {5, 5});
  // The end waits for the next frame, so code that polls once a frame cannot miss the tap.
  auto f = t.frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].phase, TouchPhase::Began);
  f = t.frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(t.frame().empty());
}

TEST(TouchTracker, TouchesKeepTheOrderTheyBeganIn) {
  TouchTracker t;
  t.down(7, {0, 0});
  t.frame();
  t.down(2, {1, 1});
  auto f = t.frame();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].fingerId, 7);
  EXPECT_EQ(f[1].fingerId, 2);
  EXPECT_EQ(f[1].phase, TouchPhase::Began);
}

}  // namespace
}  // namespace fw
