// Rolloff and spatial blend: the curve every backend follows.
#include <gtest/gtest.h>

#include "platform/audio/audio_backend.h"
#include "platform/audio/spatial_mix.h"

namespace fw {
namespace {

TEST(Rolloff, InverseDistanceClampedTable) {
  struct Row {
    float distance, min, max, expected;
  };
  const Row table[] = {
      {0.0f, 1.0f, 500.0f, 1.0f},       // at the listener
      {0.5f, 1.0f, 500.0f, 1.0f},       // inside min distance: full volume
      {1.0f, 1.0f, 500.0f, 1.0f},       //
      {2.0f, 1.0f, 500.0f, 0.5f},       // min / d
      {10.0f, 1.0f, 500.0f, 0.1f},      //
      {500.0f, 1.0f, 500.0f, 0.002f},   // at max distance
      {2000.0f, 1.0f, 500.0f, 0.002f},  // no further fall past it
      {10.0f, 20.0f, 250.0f, 1.0f},     // a battery's launch source, camera close
      {45.0f, 20.0f, 250.0f, 20.0f / 45.0f},
      {250.0f, 20.0f, 250.0f, 0.08f},
      {400.0f, 20.0f, 250.0f, 0.08f},
      {30.0f, 10.0f, 5.0f, 1.0f},       // max below min behaves as max = min
  };
  for (const Row& r : table)
    EXPECT_NEAR(distanceAttenuation(r.distance, r.min, r.max), r.expected, 1e-6f)
        << "d=" << r.distance << " min=" << r.min << " max=" << r.max;
}

TEST(SpatialBlend, SplitsVolumeBetweenFlatAndPositional) {
  AudioListener ear;  // at the origin, facing +Z
  VoiceParams v;
  v.volume = 0.8f;
  v.minDistance = 20.0f;
  v.maxDistance = 250.0f;
  v.position = {0.0f, 0.0f, 45.0f};

  v.spatialBlend = 0.0f;  // 2-D: distance does not matter
  EXPECT_NEAR(computeVoiceMix(v, ear).total(), 0.8f, 1e-6f);

  v.spatialBlend = 1.0f;  // 3-D: all of it rolls off
  EXPECT_NEAR(computeVoiceMix(v, ear).total(), 0.8f * 20.0f / 45.0f, 1e-6f);

  v.spatialBlend = 0.75f;
  VoiceMix m = computeVoiceMix(v, ear);
  EXPECT_NEAR(m.gain2D, 0.2f, 1e-6f);
  EXPECT_NEAR(m.gain3D, 0.6f, 1e-6f);
  EXPECT_NEAR(m.total(), 0.2f + 0.6f * 20.0f / 45.0f, 1e-6f);
}

TEST(SpatialBlend, PanFollowsTheListenersRight) {
  AudioListener ear;
  VoiceParams v;
  v.spatialBlend = 1.0f;
  v.position = {5.0f, 0.0f, 0.0f};  // +X is the right of a listener facing +Z (left-handed, Y up)
  EXPECT_NEAR(computeVoiceMix(v, ear).pan, 1.0f, 1e-6f);
  EXPECT_GT(computeVoiceMix(v, ear).right(), computeVoiceMix(v, ear).left());
  v.position = {-5.0f, 0.0f, 0.0f};
  EXPECT_NEAR(computeVoiceMix(v, ear).pan, -1.0f, 1e-6f);
  v.position = {0.0f, 0.0f, 5.0f};
  EXPECT_NEAR(computeVoiceMix(v, ear).pan, 0.0f, 1e-6f);
  ear.forward = {-1.0f, 0.0f, 0.0f};  // turn to face -X: +Z is now on the right
  EXPECT_NEAR(computeVoiceMix(v, ear).pan, 1.0f, 1e-6f);
}

TEST(SpatialBlend, EqualPowerStereo) {
  VoiceMix m;
  m.gain2D = 1.0f;
  EXPECT_NEAR(m.left() * m.left() + m.right() * m.right(), 1.0f, 1e-6f);
  m = VoiceMix{};
  m.gain3D = 1.0f;
  m.pan = 1.0f;
  EXPECT_NEAR(m.left(), 0.0f, 1e-6f);
  EXPECT_NEAR(m.right(), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace fw
