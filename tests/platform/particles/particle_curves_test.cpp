/*
 * Checks the value types that particle settings are built from, namely curves, constant-or-random
 * ranges and colour gradients, along with the random generator and the sRGB conversion. The range
 * types take a time and a random fraction and use whichever their mode needs, so the tests pass
 * both and expect the other to be ignored.
 */
#include <gtest/gtest.h>

#include "platform/particles/particle_curves.h"
#include "platform/particles/particle_random.h"

namespace fw {
namespace {

TEST(ParticleCurves, CurveHoldsEndsAndInterpolates) {
  Curve c{{{0.25f, 2.0f}, {0.75f, 4.0f}}};
  // Outside the keys the nearest key's value holds; at 0.5, halfway between them, the result is 2
  // + 0.5 * (4 - 2) = 3.
  EXPECT_FLOAT_EQ(c.evaluate(0.0f), 2.0f);
  EXPECT_FLOAT_EQ(c.evaluate(0.5f), 3.0f);
  EXPECT_FLOAT_EQ(c.evaluate(1.0f), 4.0f);
  EXPECT_FLOAT_EQ(Curve{}.evaluate(0.3f), 1.0f);  // no keys: neutral
}

TEST(ParticleCurves, MinMaxModes) {
  EXPECT_FLOAT_EQ(MinMaxCurve::constant(3.0f).evaluate(0.7f, 0.2f), 3.0f);
  // The second argument picks within the range: 1 + 0.5 * (3 - 1) = 2. In the curve case below,
  // the first one counts: 0.5 * 4 = 2.
  EXPECT_FLOAT_EQ(MinMaxCurve::between(1.0f, 3.0f).evaluate(0.0f, 0.5f), 2.0f);
  EXPECT_FLOAT_EQ(MinMaxCurve::overTime(Curve::linear(0.0f, 1.0f), 4.0f).evaluate(0.5f, 0.9f), 2.0f);
  MinMaxCurve m = MinMaxCurve::between(0.2f, 0.25f);
  EXPECT_FLOAT_EQ(m.max, 0.25f);  // "the upper constant of the start lifetime"
  m.setConstant(30.0f);
  EXPECT_TRUE(m.isConstant());
  EXPECT_FLOAT_EQ(m.max, 30.0f);
}

TEST(ParticleCurves, GradientColourAndAlphaKeysSeparately) {
  ColorGradient g{{{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}}, {{0.0f, 1.0f}, {1.0f, 0.0f}}};
  EXPECT_EQ(g.evaluate(0.0f), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(g.evaluate(0.5f), glm::vec4(0.5f, 0, 0.5f, 0.5f));
  EXPECT_EQ(g.evaluate(1.0f), glm::vec4(0, 0, 1, 0));
  // Colour keys only: the default opacity is 1.
  ColorGradient colourOnly{{{0.25f, {0, 1, 0}}, {1.0f, {1, 0.625f, 0.25f}}}, {}};
  EXPECT_FLOAT_EQ(colourOnly.evaluate(0.6f).a, 1.0f);
  EXPECT_EQ(colourOnly.evaluate(0.1f), glm::vec4(0, 1, 0, 1));
}

TEST(ParticleCurves, StartColourModes) {
  glm::vec4 a(1, 0, 0, 1), b(0, 0, 1, 0.5f);
  EXPECT_EQ(MinMaxGradient::color(a).evaluate(0.3f, 0.9f), a);
  EXPECT_EQ(MinMaxGradient::twoColors(a, b).evaluate(0.3f, 1.0f), b);
  EXPECT_EQ(MinMaxGradient::overTime(ColorGradient::twoColors(a, b)).evaluate(1.0f, 0.0f), b);
}

TEST(ParticleCurves, GeneratorIsDeterministicAndInRange) {
  ParticleRng r1(42), r2(42);
  for (int i = 0; i < 1000; ++i) {
    float u = r1.unit();
    EXPECT_EQ(u, r2.unit());
    EXPECT_GE(u, 0.0f);
    EXPECT_LE(u, 1.0f);
    int k = r1.rangeInclusive(3, 5);
    // The result is dropped, but the draw must happen or r2 would fall behind r1 and the next
    // unit() comparison would fail.
    r2.rangeInclusive(3, 5);
    EXPECT_GE(k, 3);
    EXPECT_LE(k, 5);
  }
  EXPECT_NE(ParticleRng(1).next(), ParticleRng(2).next());
}

TEST(ParticleCurves, SrgbRoundTrip) {
  for (float c : {0.0f, 0.02f, 0.5f, 1.0f}) EXPECT_NEAR(linearToSrgb(srgbToLinear(c)), c, 1e-5f);
}

}  // namespace
}  // namespace fw
