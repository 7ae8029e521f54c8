#include <algorithm>

#include <gtest/gtest.h>

#include "platform/render/light_select.h"

namespace fw {
namespace {

LightDraw light(glm::vec3 p, float intensity, float range, bool perPixel = true) {
  LightDraw l;
  l.position = p;
  l.intensity = intensity;
  l.range = range;
  l.perPixel = perPixel;
  return l;
}

TEST(LightSelect, KeepsTheStrongestEightPerPixelFirst) {
  std::vector<LightDraw> lights;
  // Intensity and range are equal and all twelve lights reach the origin, so distance alone
  // decides the ranking.
  for (int i = 0; i < 12; ++i) lights.push_back(light({float(i), 0, 0}, 1.0f, 20.0f, i % 2 == 0));
  const LightSet set = selectLights(lights, {0, 0, 0}, 0.5f);
  EXPECT_EQ(set.total(), kMaxLightsPerDraw);
  // The eight nearest (x = 0..7) win; per-pixel ones (even x) come first.
  EXPECT_EQ(set.pixelCount, 4);
  EXPECT_EQ(set.vertexCount, 4);
  for (int i = 0; i < set.pixelCount; ++i) EXPECT_FLOAT_EQ(set.positionRange[i].x, float(2 * i));
  // Both groups share one array, so per-vertex entries start at pixelCount.
  for (int i = 0; i < set.vertexCount; ++i) EXPECT_FLOAT_EQ(set.positionRange[set.pixelCount + i].x, float(2 * i + 1));
}

TEST(LightSelect, IgnoresLightsOutOfRangeOrOff) {
  std::vector<LightDraw> lights = {light({10, 0, 0}, 1.0f, 5.0f), light({1, 0, 0}, 0.0f, 5.0f),
                                   light({1, 0, 0}, 2.0f, 5.0f)};
  lights.push_back(light({0, 6, 0}, 1.0f, 6.5f));  // reaches the sphere's surface only
  const LightSet set = selectLights(lights, {0, 0, 0}, 1.0f);
  // The first light is 10 away with a reach of 5 + 1 and the second has intensity 0. Of the two
  // left, the nearer and brighter one comes first.
  ASSERT_EQ(set.total(), 2);
  EXPECT_FLOAT_EQ(set.positionRange[0].x, 1.0f);
  EXPECT_FLOAT_EQ(set.color[0].r, 2.0f);  // colour times intensity
  EXPECT_FLOAT_EQ(set.positionRange[1].y, 6.0f);
}

TEST(LightSelect, ForcePerPixelPutsAllInThePixelGroup) {
  std::vector<LightDraw> lights = {light({1, 0, 0}, 1.0f, 5.0f, false), light({2, 0, 0}, 1.0f, 5.0f, true)};
  // The last argument overrides the first light's perPixel = false.
  const LightSet set = selectLights(lights, {0, 0, 0}, 0.0f, true);
  EXPECT_EQ(set.pixelCount, 2);
  EXPECT_EQ(set.vertexCount, 0);
}

TEST(LightSelect, InfluenceFallsToZeroAtRange) {
  const LightDraw l = light({0, 0, 0}, 1.0f, 10.0f);
  // At the light itself, influence equals the intensity.
  EXPECT_FLOAT_EQ(lightInfluence(l, {0, 0, 0}, 0.0f), 1.0f);
  EXPECT_GT(lightInfluence(l, {2, 0, 0}, 0.0f), lightInfluence(l, {5, 0, 0}, 0.0f));
  EXPECT_EQ(lightInfluence(l, {10, 0, 0}, 0.0f), 0.0f);
}

// The strongest eight, strongest first and, of equal weights, the one listed first: the same
// choice as ranking all of them with a stable sort, for crowds of lights with many ties.
TEST(LightSelect, PicksAsAStableRankingOfAllLightsWould) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::vector<LightDraw> lights;
    unsigned r = seed;
    const int n = int(seed % 7) * 4 + 1;  // 1 .. 25 lights
    for (int i = 0; i < n; ++i) {
      r = r * 1103515245u + 12345u;
      // Few distinct distances and intensities, so that weights tie; some out of range or off.
      const float x = float((r >> 8) % 6) * 3.0f;
      lights.push_back(light({x, 0, 0}, float((r >> 16) % 3), 14.0f, (r >> 20) % 2 == 0));
      lights.back().color = glm::vec3(1.0f, float(i) / 64.0f, 0.0f);  // green tells them apart, red ranks
    }
    const auto weight = [&](size_t i) { return lightInfluence(lights[i], {0, 0, 0}, 0.5f); };
    std::vector<size_t> ranked;
    for (size_t i = 0; i < lights.size(); ++i)
      if (weight(i) > 1e-4f) ranked.push_back(i);
    std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) { return weight(a) > weight(b); });
    if (ranked.size() > size_t(kMaxLightsPerDraw)) ranked.resize(kMaxLightsPerDraw);
    std::vector<glm::vec4> expected;  // per-pixel ones first, then per-vertex, each in rank order
    for (const bool perPixel : {true, false})
      for (size_t i : ranked)
        if (lights[i].perPixel == perPixel) expected.push_back(glm::vec4(lights[i].color * lights[i].intensity, 0.0f));

    const LightSet set = selectLights(lights, {0, 0, 0}, 0.5f);
    ASSERT_EQ(set.total(), int(expected.size())) << "seed " << seed;
    for (int i = 0; i < set.total(); ++i) EXPECT_EQ(set.color[i], expected[size_t(i)]) << "seed " << seed << " slot " << i;
  }
}

}  // namespace
}  // namespace fw
