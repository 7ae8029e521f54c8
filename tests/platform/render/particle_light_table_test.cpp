#include <gtest/gtest.h>

#include "platform/render/particle_light_table.h"

namespace fw {
namespace {

// A light set of lights numbered from..from+n-1 (the number is the light's x position).
LightSet numbered(int from, int n) {
  LightSet s;
  for (int i = 0; i < n; ++i) {
    s.positionRange[i] = glm::vec4(float(from + i), 0.0f, 0.0f, 5.0f);
    s.color[i] = glm::vec4(1.0f, 0.5f, 0.25f, 0.0f);
  }
  s.pixelCount = n;
  return s;
}

// The lights list `list` names, by number, as the shader walks it.
std::vector<int> walk(const ParticleLightTable& t, int list) {
  std::vector<int> out;
  for (int k = 0; k < 8; ++k) {
    const uint32_t i = (t.lists[list][k / 4] >> (8 * (k % 4))) & 0xFFu;
    if (i == ParticleLightTable::kNone) break;
    EXPECT_LT(int(i), t.lightCount);
    out.push_back(int(t.positionRange[i].x));
  }
  return out;
}

TEST(ParticleLightTable, EachListKeepsItsBatchsLightsInOrderAndSharesTheTable) {
  ParticleLightTable t;
  const int a = t.add(numbered(0, 8));
  const int b = t.add(numbered(4, 6));   // four of a's lights and two new ones
  const int c = t.add(numbered(0, 8));   // the same as a: the same list
  const int none = t.add(numbered(0, 0));
  EXPECT_EQ(walk(t, a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(walk(t, b), (std::vector<int>{4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(c, a);
  EXPECT_TRUE(walk(t, none).empty());
  EXPECT_EQ(t.lightCount, 10);
  EXPECT_EQ(t.listCount, 3);
}

TEST(ParticleLightTable, RefusesWhatDoesNotFitAndStaysAsItWas) {
  ParticleLightTable t;
  for (int from = 0; from + 8 <= kParticleLightTable; from += 8) ASSERT_GE(t.add(numbered(from, 8)), 0);
  ASSERT_EQ(t.lightCount, kParticleLightTable);
  const int lists = t.listCount;
  EXPECT_EQ(t.add(numbered(kParticleLightTable - 4, 8)), -1);  // four lights too many
  EXPECT_EQ(t.lightCount, kParticleLightTable);
  EXPECT_EQ(t.listCount, lists);
  EXPECT_GE(t.add(numbered(3, 5)), 0);  // lights it has, in a new list, still fit

  ParticleLightTable single;  // one new light per list: the lists run out before the lights
  for (int i = 0; i < kParticleLightLists; ++i) ASSERT_EQ(single.add(numbered(i, 1)), i);
  EXPECT_EQ(single.add(numbered(kParticleLightLists, 1)), -1);
  EXPECT_EQ(single.lightCount, kParticleLightLists);
  EXPECT_EQ(single.add(numbered(0, 1)), 0);  // an existing list is still found
}

}  // namespace
}  // namespace fw
