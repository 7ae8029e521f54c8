// Half floats as the particle instances hold them: the one-value conversion, the four-lane one
// the instance writer uses (ARM64's own instruction there, integer steps elsewhere) and x86's
// F16C, where the processor has it, round alike and give the same bits for every input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/core/half_float.h"
#include "platform/particles/particle_simd.h"

namespace fw {
namespace {

float floatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Each of the ways to half floats, four values at a time.
struct Halves {
  uint16_t h[4];
};
Halves scalarHalves(const float (&f)[4]) { return {{floatToHalf(f[0]), floatToHalf(f[1]), floatToHalf(f[2]), floatToHalf(f[3])}}; }
Halves vectorHalves(const float (&f)[4]) {
  const simd::v4u h = simd::halfBits(simd::load(f));
  return {{uint16_t(h[0]), uint16_t(h[1]), uint16_t(h[2]), uint16_t(h[3])}};
}
#if FW_SIMD_F16C
__attribute__((target("f16c"))) Halves f16cHalves(const float (&f)[4]) {
  const simd::v4u h = simd::halfBitsF16c(simd::load(f));
  return {{uint16_t(h[0]), uint16_t(h[1]), uint16_t(h[2]), uint16_t(h[3])}};
}
bool haveF16c() { return simd::hasF16c(); }
#else
Halves f16cHalves(const float (&)[4]) { return {}; }
bool haveF16c() { return false; }
#endif

TEST(HalfFloat, EdgeValuesGiveTheProcessorsBits) {
  struct Case {
    uint32_t in;  // float bits
    uint16_t out;
    const char* what;
  } cases[] = {
      {0x00000000u, 0x0000, "zero"},
      {0x80000000u, 0x8000, "negative zero"},
      {0x3f800000u, 0x3c00, "one"},
      {0xc0000000u, 0xc000, "minus two"},
      {0x3f801000u, 0x3c00, "tie below an even fraction: down"},
      {0x3f803000u, 0x3c02, "tie below an odd fraction: up"},
      {0x3f801001u, 0x3c01, "just past a tie: up"},
      {0x44fff000u, 0x6800, "2047.5: the tie carries into the exponent"},
      {0x477fe000u, 0x7bff, "65504, the largest half"},
      {0x477fefffu, 0x7bff, "just below the tie to infinity"},
      {0x477ff000u, 0x7c00, "65520: the tie goes to infinity"},
      {0x49742400u, 0x7c00, "a million"},
      {0xc9742400u, 0xfc00, "minus a million"},
      {0x7f800000u, 0x7c00, "infinity"},
      {0xff800000u, 0xfc00, "minus infinity"},
      {0x7fc00000u, 0x7e00, "NaN"},
      {0xffc00000u, 0xfe00, "negative NaN"},
      {0x7f800001u, 0x7e00, "signalling NaN, quieted"},
      {0x7fffe000u, 0x7fff, "NaN keeps its top fraction bits"},
      {0x38800000u, 0x0400, "the smallest normal half"},
      {0x387fc000u, 0x03ff, "the largest subnormal half"},
      {0x387fe000u, 0x0400, "tie between the largest subnormal and the smallest normal"},
      {0x33800000u, 0x0001, "the smallest subnormal half"},
      {0x33000000u, 0x0000, "half the smallest subnormal: tie to zero"},
      {0x33000001u, 0x0001, "just over that: up"},
      {0x33c00000u, 0x0002, "1.5 subnormal steps: tie up to even"},
      {0x34200000u, 0x0002, "2.5 subnormal steps: tie down to even"},
      {0xb3c00000u, 0x8002, "negative subnormal"},
      {0x00000001u, 0x0000, "a float subnormal"},
  };
  // Every case in every lane, beside other values, so that no lane borrows from another.
  const int n = int(std::size(cases));
  for (int shift = 0; shift < 4; ++shift)
    for (int i = 0; i < n; i += 4) {
      float in[4];
      const Case* c[4];
      for (int l = 0; l < 4; ++l) {
        c[l] = &cases[(i + l + shift) % n];
        in[l] = floatOf(c[l]->in);
      }
      const Halves s = scalarHalves(in), v = vectorHalves(in);
      for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(c[l]->what);
        EXPECT_EQ(s.h[l], c[l]->out);
        EXPECT_EQ(v.h[l], c[l]->out) << "lane " << l;
      }
      if (haveF16c()) {
        const Halves hw = f16cHalves(in);
        for (int l = 0; l < 4; ++l) EXPECT_EQ(hw.h[l], c[l]->out) << c[l]->what << ", F16C lane " << l;
      }
    }
}

TEST(HalfFloat, AllWaysAgreeAcrossTheFloats) {
  // A million floats spread over every sign, exponent and fraction.
  int wrong = 0;
  for (uint64_t b = 0; b < (uint64_t(1) << 32); b += 4 * 1021) {
    float in[4];
    for (int l = 0; l < 4; ++l) in[l] = floatOf(uint32_t(b + uint64_t(l) * 1021));
    const Halves s = scalarHalves(in), v = vectorHalves(in), hw = haveF16c() ? f16cHalves(in) : s;
    for (int l = 0; l < 4; ++l)
      if ((s.h[l] != v.h[l] || s.h[l] != hw.h[l]) && ++wrong <= 5)
        ADD_FAILURE() << std::hex << "float bits " << bitsOf(in[l]) << ": " << s.h[l] << " one at a time, " << v.h[l]
                      << " four at a time, " << hw.h[l] << " F16C";
  }
  EXPECT_EQ(wrong, 0);
}

TEST(HalfFloat, EveryHalfReadsBackExactly) {
  for (uint32_t h = 0; h <= 0xffffu; ++h) {
    const float f = halfToFloat(uint16_t(h));
    const bool nan = (h & 0x7c00u) == 0x7c00u && (h & 0x3ffu) != 0;
    // A NaN comes back quiet; every other half is a float exactly.
    ASSERT_EQ(floatToHalf(f), nan ? (h | 0x200u) : h) << std::hex << h;
    if (!nan && (h & 0x7fffu) != 0) {
      ASSERT_NE(f, 0.0f) << std::hex << h;
      ASSERT_EQ(std::signbit(f), (h & 0x8000u) != 0) << std::hex << h;
    }
  }
  EXPECT_EQ(halfToFloat(0x7bff), 65504.0f);
  EXPECT_EQ(halfToFloat(0x0001), 1.0f / 16777216.0f);
  EXPECT_EQ(halfToFloat(0x3555), 0.333251953125f);
}

}  // namespace
}  // namespace fw
