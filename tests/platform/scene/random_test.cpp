/*
 * Draws many values from seeded generators to check range limits and repeatability, so a failure
 * comes back on a rerun.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/random.h"

namespace fw {
namespace {

TEST(Random, IntegerRangeExcludesItsUpperEndAndCoversTheRest) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int v = r.range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  // Just -2, -1, 0, 1 and 2 can appear.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.range(4, 4), 4);
}

TEST(Random, FloatRangeIncludesBothEnds) {
  Random r(11);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 200000; ++i) {
    const float v = r.range(-4.0f, 4.0f);
    ASSERT_GE(v, -4.0f);
    ASSERT_LE(v, 4.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The last 0.01 is 1/800 of the width, so about 250 draws should land there.
  EXPECT_LT(lo, -3.99f);
  EXPECT_GT(hi, 3.99f);
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint32_t x = a.nextU32();
    EXPECT_EQ(x, b.nextU32());
    // One difference is enough; single draws may match by chance.
    differs |= x != c.nextU32();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace fw
