// The master bus limiter: untouched below its ceiling, never over it, and no sudden gain steps
// where it has room to look ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/peak_limiter.h"

namespace fw {
namespace {

// A 440 Hz tone whose level steps from `quiet` to `loud` `at` frames in, in blocks of 800 frames.
std::vector<float> tone(float quiet, float loud, std::size_t at, std::size_t frames) {
  std::vector<float> s(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const float v = (i < at ? quiet : loud) * std::sin(6.2831853f * 440.0f * float(i) / 48000.0f);
    s[i * 2] = v;
    s[i * 2 + 1] = -0.8f * v;
  }
  return s;
}

TEST(PeakLimiter, LeavesQuietSoundAloneAndHoldsLoudSoundUnderTheCeiling) {
  struct Case {
    const char* name;
    float quiet, loud;
    bool touched;
  };
  const Case cases[] = {{"quiet throughout", 0.3f, 0.85f, false},
                        {"peaks just over", 0.3f, 0.95f, true},
                        {"far past full scale", 0.5f, 3.0f, true}};
  const PeakLimiter reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> in = tone(c.quiet, c.loud, 8000 + 400, 48000);
    std::vector<float> out = in;
    PeakLimiter limiter;
    for (std::size_t at = 0; at < 48000; at += 800) limiter.process(out.data() + at * 2, 800);
    float peak = 0.0f;
    float largestStep = 0.0f;  // of the gain from one frame to the next
    float previous = 1.0f;
    for (std::size_t i = 0; i < 48000; ++i) {
      peak = std::max({peak, std::abs(out[i * 2]), std::abs(out[i * 2 + 1])});
      if (std::abs(in[i * 2]) > 0.05f) {
        const float gain = out[i * 2] / in[i * 2];
        largestStep = std::max(largestStep, std::abs(gain - previous));
        previous = gain;
      }
    }
    EXPECT_LE(peak, reference.ceiling() * 1.0001f);
    if (!c.touched) {
      EXPECT_EQ(out, in) << "not a bit of a quiet mix changes";
    } else {
      EXPECT_NE(out, in);
      // The loud part starts mid-block: the gain glides down over the look-ahead.
      EXPECT_LT(largestStep, 0.1f);
    }
  }
}

TEST(PeakLimiter, ComesBackToUnityAfterTheLoudPart) {
  std::vector<float> s = tone(0.3f, 2.0f, 0, 4800);
  PeakLimiter limiter;
  limiter.process(s.data(), 4800);
  EXPECT_LT(limiter.gain(), 0.5f);
  std::vector<float> quiet = tone(0.3f, 0.3f, 0, 48000);
  const std::vector<float> original = quiet;
  for (int second = 0; second < 4; ++second) {
    quiet = original;
    limiter.process(quiet.data(), 48000);
  }
  EXPECT_EQ(limiter.gain(), 1.0f);
  EXPECT_EQ(quiet, original);
}

}  // namespace
}  // namespace fw
